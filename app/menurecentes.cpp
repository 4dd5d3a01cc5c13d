/*
 * Adds recent-file entries to the main window's file menu and keeps them in step with a list
 * stored in an INI file. The constructor reads the stored list, inserts a separator and
 * kMaxRecentes actions before "MnuSepara4", and links registra to the window's arquivoEscolhido
 * signal. registra and abre change the list; each then calls guarda to write it back and atualiza
 * to show one action per list entry, hiding the rest.
 */
#include "app/menurecentes.h"

#include "app/arquivosrecentes.h"
#include "app/mdiform1.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {
const QString kChave = QStringLiteral("recentes/arquivos");
} // namespace

MenuRecentes::MenuRecentes(MDIForm1 &janela, const QString &arquivoIni)
    : QObject(&janela), m_janela(janela), m_config(new QSettings(arquivoIni, QSettings::IniFormat, this))
{
    // A stored list longer than kMaxRecentes is cut to its first kMaxRecentes entries.
    m_lista = m_config->value(kChave).toStringList().mid(0, kMaxRecentes);
    auto *arquivo = janela.findChild<QMenu *>(QStringLiteral("MnuArquivo"));
    QAction *antes = janela.menu(QStringLiteral("MnuSepara4"));
    // Without either menu entry, nothing is added to the menu and registra is never connected, so
    // the list only holds what was stored.
    if (!arquivo || !antes)
        return;
    m_separador = new QAction(this);
    m_separador->setSeparator(true);
    m_separador->setObjectName(QStringLiteral("MnuSeparaRecentes"));
    arquivo->insertAction(antes, m_separador);
    for (int i = 0; i < kMaxRecentes; ++i) {
        auto *a = new QAction(this);
        a->setObjectName(QStringLiteral("MnuRecente%1").arg(i + 1));
        // i is captured by value: each action opens whatever path its slot holds when it is
        // triggered.
        connect(a, &QAction::triggered, this, [this, i] { abre(i); });
        arquivo->insertAction(antes, a);
        m_acoes << a;
    }
    connect(&janela, &MDIForm1::arquivoEscolhido, this, &MenuRecentes::registra);
    atualiza();
}

void MenuRecentes::registra(const QString &caminho)
{
    // A relative path is made absolute against the program folder, so the stored entry does not
    // depend on the current directory.
    m_lista = adicionaRecente(m_lista, QDir(m_janela.pastaPrograma()).absoluteFilePath(caminho));
    guarda();
    atualiza();
}

void MenuRecentes::guarda()
{
    // A folder another program holds keeps its list as it is; this run's menu still shows it.
    if (!m_janela.programa().protecao().escreveNaPasta())
        return;
    m_config->setValue(kChave, m_lista);
    m_config->sync();
}

void MenuRecentes::atualiza()
{
    for (int i = 0; i < m_acoes.size(); ++i) {
        QAction *a = m_acoes.at(i);
        const bool tem = i < m_lista.size();
        a->setVisible(tem);
        if (!tem)
            continue;
        a->setText(rotuloRecente(i + 1, m_lista.at(i)));
        a->setToolTip(QDir::toNativeSeparators(m_lista.at(i)));
        a->setStatusTip(a->toolTip());
    }
    if (m_separador)
        m_separador->setVisible(!m_lista.isEmpty());
}

void MenuRecentes::abre(int indice)
{
    // Guards against a slot whose action is still present but whose list entry has gone.
    if (indice < 0 || indice >= m_lista.size())
        return;
    const QString caminho = m_lista.at(indice);
    if (!QFileInfo::exists(caminho)) {
        // Moved or deleted since: say so and drop it, rather than open an empty station.
        m_lista = removeRecente(m_lista, caminho);
        guarda();
        atualiza();
        m_janela.MostraInfo(QStringLiteral("Arquivo não encontrado: %1").arg(QDir::toNativeSeparators(caminho)));
        return;
    }
    m_janela.abreArquivo(caminho);
}
