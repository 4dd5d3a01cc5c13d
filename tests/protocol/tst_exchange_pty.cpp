// An exchange over a real pseudo-terminal whose far end goes away in the middle: the port
// reports the loss once, the exchange ends with what arrived, and later exchanges end at once.

#include "protocol/exchange.h"
#include "ptylink.h"
#include "ptypair.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TstExchangePty : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void vanishedDeviceEndsTheExchangeWithWhatArrived()
    {
        PtyPair station;
        PtyLink port;
        QVERIFY(port.open(station.slavePath()));
        QSignalSpy lost(&port.link, &SerialLink::linhaPerdida);
        station.setResponder([&station](const QByteArray &) {
            if (station.received().endsWith("7,7,7,7\r")) {
                station.write("P/1/2/");
                QTimer::singleShot(100, &station, [&station] { station.closeMaster(); });
            }
        });
        const RespostaEstacao r = ComunicaEstacao(port.link, TipoTroca::Parametros, "B", "0001", "7,7,7,7");
        QCOMPARE(r.texto, QStringLiteral("P/1/2/"));
        QCOMPARE(lost.size(), 1);
        QVERIFY(port.numErro != 0);
        QCOMPARE(port.numErro, lost.at(0).at(0).value<qint16>());
        QVERIFY(!port.line.isOpen());

        // Later commands end at once and keep the number of what went wrong.
        const RespostaEstacao after = ComunicaEstacao(port.link, TipoTroca::Variaveis, "B", "0001", "3,3,3,3");
        QVERIFY(after.texto.isEmpty());
        QCOMPARE(port.numErro, lost.at(0).at(0).value<qint16>());
    }
};

QTEST_GUILESS_MAIN(TstExchangePty)
#include "tst_exchange_pty.moc"
