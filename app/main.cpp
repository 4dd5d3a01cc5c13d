// QLM: the program starts the window system and its splash window; the splash's timer opens the
// main window. The program's folder is the executable's own, like a portable program.

#include "app/icones.h"
#include "app/introducao.h"
#include "app/mdiform1.h"
#include "serial/clock.h"
#include "serial/portmap.h"
#include "serial/qserialline.h"

#include <QApplication>
#include <QScreen>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QLM"));
    QApplication::setApplicationVersion(QStringLiteral(QLM_VERSAO));
    QApplication::setOrganizationName(QStringLiteral("Quelmar"));
    preparaTemaIcones();

    QSerialLine linha;
    SystemClock relogio;
    std::unique_ptr<MDIForm1> janela;
    Introducao introducao([&] {
        janela = std::make_unique<MDIForm1>(QApplication::applicationDirPath(), linha, relogio);
        // COM numbers open the devices that "QLM.INI" maps them to.
        QObject::connect(janela.get(), &MDIForm1::configuracaoCarregada, janela.get(),
                         [&] { linha.setMapaPortas(mapaPortas(janela->store())); });
        // Without a window manager "maximized" is only a wish: fill the screen by hand too.
        if (QScreen *tela = QGuiApplication::primaryScreen())
            janela->setGeometry(tela->availableGeometry());
        janela->showMaximized();
        // Another program on the same folder: it was said, and this one ends without writing.
        if (!janela->carrega())
            QCoreApplication::exit(1);
    });
    introducao.show();
    const int r = QApplication::exec();
    janela.reset(); // before the line it talks through
    return r;
}
