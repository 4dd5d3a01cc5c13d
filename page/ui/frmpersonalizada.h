#pragma once
// The custom page (FrmPersonalizada): an MDI child that shows the station's display items in a
// table of 13 rows ("Descrição", "Valor") under a scroll bar, and its parameters in the selector
// Combo2. Its toolbar reads parameters ("Parâmetros"), variables ("Leitura") or both, dialling
// first in modem mode ("Geral"), and edits a parameter's title or sends it a new value. One
// exchange at a time: while one waits on the line, the toolbar and the selector take no command.
// Widget layer: the items and the readings are LeituraPagina's (page/leiturapagina.h), which the
// page shows; the line, the dial, the wait box and the status bar come through ContextoPagina.

#include "page/itenspagina.h"
#include "page/leituraautomatica.h"
#include "page/leiturapagina.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class ClockTimer;
class ContextoPagina;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QScrollBar;
class QSpinBox;
class QToolBar;

class FrmPersonalizada : public QWidget
{
    Q_OBJECT
public:
    // Shows the program's page reading (which outlives the page) and runs the load sequence from
    // the station table at once.
    explicit FrmPersonalizada(LeituraPagina &leitura, QWidget *parent = nullptr);
    // A page with a reading of its own over the context.
    explicit FrmPersonalizada(ContextoPagina &contexto, QWidget *parent = nullptr);
    ~FrmPersonalizada() override;

    // The load sequence again, for a newly opened station file: items, caption and titles from
    // the station table as it is now; shown values back to "0".
    void carrega();
    // The last reading kept of this station in place of the zeros, when there is one (again when
    // another program stored a newer one).
    void lembraLeitura();

    // Label4 and Combo1 visible exactly when the main window's entry carries its check mark.
    void mostraPosicaoBloco(bool visivel);
    bool posicaoBlocoVisivel() const { return m_mostraBloco; }

    // The configuration dialog's "&OK": the stored lines of section #2# in order (every shown
    // value back to "0"), the page's caption, and the rows redrawn.
    void substituiItens(const QStringList &linhas, const QString &titulo);
    const ItensPagina &itens() const { return m_leitura.itens(); }
    LeituraPagina &leitura() { return m_leitura; }

    // The operations of the toolbar and the selector.
    void CarregaItens();
    void AtualizaLinhas();
    void LeParametros();
    void LeVariaveis();
    void Geral();
    void EditaTitulo();
    void ApagaTitulo();
    // Asks for the value and sends it to the selected parameter. SemValor: the prompt was left
    // empty or cancelled, nothing else happens.
    enum class Envio { SemSelecao, SemValor, Enviado };
    Envio EnviaParametro();

    // True while a reading or a send waits on the line.
    bool ocupada() const { return m_leitura.ocupada(); }

    // Timed reading: one "Leitura" without the wait box, or the line found held (by the page or
    // by another command) and nothing sent. Dials first when the modem is selected and no call is
    // up, so a dropped call is dialled again.
    LeituraAutomatica::Resultado leituraAutomatica() { return m_leitura.leituraAutomatica(); }
    // The "Automática" key and the interval as the program's timed reading stands (no signal).
    void mostraAutomatica(bool ligada, int segundos);
    int intervaloEscolhido() const; // s
    QAction *botaoAutomatica() const { return m_automatica; }
    QSpinBox *intervaloValor() const { return m_intervalo; }
    QComboBox *intervaloUnidade() const { return m_unidade; }

    QFrame *panelTop() const { return m_panelTop; }
    QToolBar *toolbar() const { return m_toolbar; }
    QAction *botao(const QString &chave) const; // "Configura", "Parâmetros", ... "Envia"
    QComboBox *combo2() const { return m_combo2; }
    QComboBox *combo1() const { return m_combo1; }
    QScrollBar *vscroll() const { return m_vscroll; }
    QLabel *rotuloTitulo(int linha) const { return m_titulos[size_t(linha)]; }
    QLabel *rotuloValor(int linha) const { return m_valores[size_t(linha)]; }

    // Whether an item's shown value is an alarm (its kind, its text); such a value cell is drawn
    // in the alarm's tint with a mark, and its screen-reader name says "em alarme".
    void setAlarme(std::function<bool(int forma, const QString &texto)> emAlarme);
    // The alarm's tint: the palette's base towards red, under the palette's own text colour.
    static QColor corAlarme(const QPalette &paleta);

Q_SIGNALS:
    // "Configura": the display configuration dialog is opened by whoever listens.
    void configuraPedida();
    // The "Automática" key and "Intervalo", for whoever runs the timed reading.
    void automaticaPedida(bool ligar);
    void intervaloPedido(int segundos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class Ocupacao;
    // The toolbar's buttons, in their order.
    enum class Comando { Configura, Parametros, Leitura, Geral, Edita, Envia };
    void criaTopo();
    QToolBar *criaAutomatica();
    QFrame *criaTabela();
    void toolbarClick(Comando comando);
    // Combo2's KeyPress: 13 Enter, 25 Ctrl+Y, anything else just disables "Envia".
    void teclaCombo2(int codigo);
    // False when the page is gone or the line was refused (the refusal was reported).
    void mostraVariaveis(const QStringList &posicoes);
    void mostraParametros(const QStringList &entradas);
    void restauraUltimaLeitura();
    void ajustaOcupacao(bool ocupada);

    LeituraPagina &m_leitura;
    ContextoPagina &m_ctx;
    QFrame *m_panelTop = nullptr;
    QToolBar *m_toolbar = nullptr;
    QToolBar *m_toolbarAutomatica = nullptr;
    QAction *m_automatica = nullptr;
    QSpinBox *m_intervalo = nullptr;
    QString m_intervaloDigitado; // typed since the box last took a value
    QComboBox *m_unidade = nullptr;
    QLabel *m_label4 = nullptr;
    QComboBox *m_combo1 = nullptr;
    QLabel *m_label7 = nullptr;
    QComboBox *m_combo2 = nullptr;
    QFrame *m_panelTabela = nullptr;
    QScrollBar *m_vscroll = nullptr;
    std::array<QLabel *, ItensPagina::kLinhasVisiveis> m_titulos{};
    std::array<QLabel *, ItensPagina::kLinhasVisiveis> m_valores{};
    std::function<bool(int, const QString &)> m_emAlarme;
    bool m_mostraBloco = false;
    bool m_focoNoCombo = false; // the selector had the focus when a reading took the page
    // "OK" in the "Última Leitura" panel after a confirmed send, and the text it replaced.
    static constexpr int kTempoOk = 2000; // ms
    ClockTimer *m_tempoOk = nullptr;
    QString m_textoAnterior;
};
