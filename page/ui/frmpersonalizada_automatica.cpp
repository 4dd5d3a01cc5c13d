#include "page/ui/frmpersonalizada.h"

#include "page/contextopagina.h"
#include "page/parametros.h"
#include "page/ui/iconespagina.h"
#include "serial/clock.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringListModel>
#include <QToolBar>
#include <QToolTip>

#include <array>
#include <utility>

// Timed reading's key and interval in the page's toolbar, and the last kept reading shown when
// the page loads.

namespace {
// "Intervalo" in the unit a technician would say: s, min or h, factors in seconds.
struct Unidade
{
    const char *nome;
    int fator;
};
constexpr std::array kUnidades{Unidade{"s", 1}, Unidade{"min", 60}, Unidade{"h", 3600}};

// The largest unit that gives a whole number (90 s stays "90 s", 120 s reads "2 min").
const QString kDicaIntervalo = QStringLiteral("Intervalo da leitura automática (5 s a 24 h)");

int unidadePara(int segundos)
{
    for (int u = int(kUnidades.size()) - 1; u > 0; --u) {
        if (segundos % kUnidades[size_t(u)].fator == 0)
            return u;
    }
    return 0;
}

void limitaValor(QSpinBox *valor, int unidade)
{
    const int fator = kUnidades[size_t(unidade)].fator;
    const int minimo = (LeituraAutomatica::kIntervaloMinimo + fator - 1) / fator;
    valor->setRange(minimo, LeituraAutomatica::kIntervaloMaximo / fator);
}
} // namespace

QToolBar *FrmPersonalizada::criaAutomatica()
{
    m_toolbarAutomatica = new QToolBar(m_panelTop);
    m_toolbarAutomatica->setObjectName(QStringLiteral("ToolbarAutomatica"));
    m_toolbarAutomatica->setIconSize(QSize(24, 24));
    m_toolbarAutomatica->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbarAutomatica->addSeparator();

    m_automatica = m_toolbarAutomatica->addAction(iconePagina(IconePagina::Automatica), QStringLiteral("Automática"));
    m_automatica->setObjectName(QStringLiteral("Automática"));
    m_automatica->setCheckable(true);
    m_automatica->setToolTip(QStringLiteral("Leitura automática"));
    if (QWidget *w = m_toolbarAutomatica->widgetForAction(m_automatica)) {
        w->setObjectName(QStringLiteral("Automática"));
        w->setAccessibleName(QStringLiteral("Automática"));
        w->setAccessibleDescription(QStringLiteral("Leitura automática"));
    }
    // The checked state is what counts, whoever changes it: a click, a key, setChecked, or a
    // screen reader's "Toggle", which toggles the button without triggering its action.
    connect(m_automatica, &QAction::toggled, this, &FrmPersonalizada::automaticaPedida);
    if (auto *botao = qobject_cast<QAbstractButton *>(m_toolbarAutomatica->widgetForAction(m_automatica))) {
        connect(botao, &QAbstractButton::toggled, m_automatica, [this](bool marcado) {
            if (m_automatica->isChecked() != marcado)
                m_automatica->setChecked(marcado);
        });
    }

    auto *rotulo = new QLabel(QStringLiteral("Intervalo"), m_toolbarAutomatica);
    rotulo->setObjectName(QStringLiteral("LabelIntervalo"));
    rotulo->setContentsMargins(4, 0, 4, 0);
    m_intervalo = new QSpinBox(m_toolbarAutomatica);
    m_intervalo->setObjectName(QStringLiteral("Intervalo"));
    m_intervalo->setAccessibleName(QStringLiteral("Intervalo da leitura automática"));
    m_intervalo->setToolTip(kDicaIntervalo);
    // Typing "30" asks for 30 s, not for 3 s on the way.
    m_intervalo->setKeyboardTracking(false);
    m_intervalo->setAlignment(Qt::AlignRight);
    rotulo->setBuddy(m_intervalo);
    m_unidade = new QComboBox(m_toolbarAutomatica);
    m_unidade->setObjectName(QStringLiteral("UnidadeIntervalo"));
    m_unidade->setAccessibleName(QStringLiteral("Unidade do intervalo"));
    for (const Unidade &u : kUnidades)
        m_unidade->addItem(QString::fromLatin1(u.nome));
    m_toolbarAutomatica->addWidget(rotulo);
    m_toolbarAutomatica->addWidget(m_intervalo);
    m_toolbarAutomatica->addWidget(m_unidade);
    connect(m_intervalo, &QSpinBox::valueChanged, this, [this] {
        m_intervalo->setToolTip(kDicaIntervalo);
        Q_EMIT intervaloPedido(intervaloEscolhido());
    });
    // A number out of the limits is not taken: the box keeps its value and says why.
    if (auto *edicao = m_intervalo->findChild<QLineEdit *>()) {
        connect(edicao, &QLineEdit::textEdited, this, [this](const QString &texto) { m_intervaloDigitado = texto; });
        connect(m_intervalo, &QAbstractSpinBox::editingFinished, this, [this] {
            const QString digitado = std::exchange(m_intervaloDigitado, QString());
            bool numero = false;
            const int valor = digitado.trimmed().toInt(&numero);
            if (!numero || valor == m_intervalo->value())
                return;
            const QString unidade = m_unidade->currentText();
            const QString dica = QStringLiteral("%1 %2 está fora dos limites (%3 a %4 %2, de 5 s a 24 h): o intervalo "
                                                "continua %5 %2.")
                                     .arg(valor)
                                     .arg(unidade)
                                     .arg(m_intervalo->minimum())
                                     .arg(m_intervalo->maximum())
                                     .arg(m_intervalo->value());
            m_intervalo->setToolTip(dica);
            QToolTip::showText(m_intervalo->mapToGlobal(QPoint(0, m_intervalo->height())), dica, m_intervalo);
        });
    }
    connect(m_unidade, &QComboBox::activated, this, [this] {
        // The number stays as typed in the new unit, within its limits.
        const QSignalBlocker bloqueio(m_intervalo);
        limitaValor(m_intervalo, m_unidade->currentIndex());
        Q_EMIT intervaloPedido(intervaloEscolhido());
    });
    mostraAutomatica(false, LeituraAutomatica::kIntervaloPadrao);
    // The key stays usable while a reading holds the other one: it is how a run is stopped.
    m_toolbarAutomatica->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return m_toolbarAutomatica;
}

void FrmPersonalizada::mostraAutomatica(bool ligada, int segundos)
{
    segundos = LeituraAutomatica::limitaIntervalo(segundos);
    const int u = unidadePara(segundos);
    const QSignalBlocker b1(m_automatica);
    const QSignalBlocker b2(m_intervalo);
    const QSignalBlocker b3(m_unidade);
    m_automatica->setChecked(ligada);
    m_unidade->setCurrentIndex(u);
    limitaValor(m_intervalo, u);
    m_intervalo->setValue(segundos / kUnidades[size_t(u)].fator);
}

int FrmPersonalizada::intervaloEscolhido() const
{
    const int u = std::max(0, m_unidade->currentIndex());
    return LeituraAutomatica::limitaIntervalo(m_intervalo->value() * kUnidades[size_t(u)].fator);
}

void FrmPersonalizada::lembraLeitura()
{
    const std::optional<LeituraLembrada> lembrada = m_leitura.lembra();
    if (!lembrada)
        return;
    static_cast<QStringListModel *>(m_combo1->model())->setStringList(lembrada->posicoes);
    m_tempoOk->stop();
    m_ctx.setUltimaLeitura(MarcaUltimaLeitura(lembrada->instante.toLocalTime(), QLocale()));
}
