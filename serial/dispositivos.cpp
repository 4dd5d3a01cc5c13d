/*
 * Lists the serial devices on offer and builds their display text. The system's ports come first,
 * sorted by path. On Linux, each link in /dev/serial/by-id is listed before them and takes the
 * description and manufacturer of the port it resolves to. rotuloDispositivo joins the native path
 * with whatever detail is known.
 */
#include "serial/dispositivos.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

QList<DispositivoSerial> dispositivosSeriais()
{
    QList<DispositivoSerial> portas;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        portas << DispositivoSerial{info.systemLocation(), info.description(), info.manufacturer()};
    }
    // Sorted by path, so the list's order does not depend on the order the system reports the
    // ports in.
    std::sort(portas.begin(), portas.end(),
              [](const DispositivoSerial &a, const DispositivoSerial &b) { return a.caminho < b.caminho; });

    QList<DispositivoSerial> r;
#ifdef Q_OS_LINUX
    // QDir::System lets device entries through, which QDir::Files alone would not list; a missing
    // directory gives no links, and only the ports are answered.
    const QFileInfoList links = QDir(QStringLiteral("/dev/serial/by-id"))
                                    .entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &link : links) {
        DispositivoSerial d{link.absoluteFilePath(), {}, {}};
        // The link resolved to its device node, e.g. /dev/ttyUSB0, matched against each port's
        // systemLocation; a link that matches no port keeps empty details.
        const QString alvo = link.canonicalFilePath();
        for (const DispositivoSerial &p : std::as_const(portas)) {
            if (p.caminho == alvo) {
                d.descricao = p.descricao;
                d.fabricante = p.fabricante;
            }
        }
        r << d;
    }
#endif
    // An adapter with a by-id link appears twice: once under its link, then under its tty path.
    return r + portas;
}

QString rotuloDispositivo(const DispositivoSerial &d)
{
    QString r = QDir::toNativeSeparators(d.caminho);
    // Description "FT232R USB UART" with manufacturer "FTDI" gives "FT232R USB UART (FTDI)"; a
    // description already holding the manufacturer stands alone; with no description the
    // manufacturer alone; both empty leaves the path alone.
    const QString detalhe =
        d.fabricante.isEmpty() || d.descricao.contains(d.fabricante)
            ? d.descricao
            : (d.descricao.isEmpty() ? d.fabricante : QStringLiteral("%1 (%2)").arg(d.descricao, d.fabricante));
    if (!detalhe.isEmpty())
        r += QStringLiteral(" — ") + detalhe;
    return r;
}
