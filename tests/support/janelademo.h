#pragma once
// The main window over the demo's station file ("Demo.dat") on the moving simulated station, as
// tools/demo.sh runs it: for the programs that take screenshots on a real display (they link
// app_ui). Members go in reverse order: the window before its line, the station last.

#include "apoio.h"
#include "toolprocess.h"

#include "app/mdiform1.h"
#include "serial/clock.h"
#include "serial/qserialline.h"

#include <cstdio>
#include <memory>

class JanelaDemo
{
public:
    // False (said on standard error) when the station or the window did not start.
    bool inicia(QSize tamanho)
    {
        if (!m_estacao.start(QStringLiteral("qlm-estacao"), {"--onda", "--baud", "9600"})) {
            std::fprintf(stderr, "qlm-estacao: %s\n", qPrintable(m_estacao.errorString()));
            return false;
        }
        m_pasta.copiaPadrao();
        QFile::copy(QDir(QString::fromLocal8Bit(qgetenv("QLM_SOURCE_DIR"))).filePath(QStringLiteral("data/Demo.dat")),
                    m_pasta.caminho(QStringLiteral("Demo.dat")));
        QFile ini(m_pasta.caminho(QStringLiteral("QLM.INI")));
        if (!ini.open(QIODevice::WriteOnly) || ini.write("\x04#1#\r\nDemo.dat\r\n\x05\r\n") < 0)
            return false;
        ini.close();
        m_linha.setMapaPortas({{1, m_estacao.path()}});
        m_janela = std::make_unique<MDIForm1>(m_pasta.path(), m_linha, m_relogio);
        m_janela->move(0, 0);
        m_janela->resize(tamanho);
        m_janela->show();
        return m_janela->carrega() && m_janela->paginaPersonalizada();
    }
    MDIForm1 &janela() { return *m_janela; }

private:
    ToolProcess m_estacao;
    PastaPrograma m_pasta;
    QSerialLine m_linha;
    SystemClock m_relogio;
    std::unique_ptr<MDIForm1> m_janela;
};
