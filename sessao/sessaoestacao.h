#pragma once
// The conversation with the stations for the whole run: the current station, the connection
// mode, whether a call is up, the last error number, the last-reading stamp, the line's guard,
// and the serial link and modem it talks through. Every command answers a Troca and, once it has
// ended, emits it with trocaConcluida; the windows observe the signals and keep no state of the
// line themselves. A command may name a station of its own (a collection round's) instead of the
// current one, and a round may hold the session so that the user's commands are refused
// meanwhile. Core layer (QtCore).

#include "protocol/comandos.h"
#include "protocol/exchange.h"
#include "serial/modem.h"
#include "serial/portconfig.h"
#include "serial/seriallink.h"
#include "sessao/troca.h"

#include <QDateTime>
#include <QObject>

class Clock;
class SerialLine;

// Who gives a command: the user through a window, or a round that holds the session.
enum class Origem { Usuario, Rodada };

struct Pedido
{
    const Estacao *estacao = nullptr; // nullptr: the current station
    Origem origem = Origem::Usuario;
};

class SessaoEstacao : public QObject
{
    Q_OBJECT
public:
    SessaoEstacao(SerialLine &line, Clock &clock, QObject *parent = nullptr);

    SerialLink &link() { return m_link; }
    Modem &modem() { return m_modem; }
    Clock &relogio() { return m_link.clock(); }

    // The current station. The setters emit estacaoMudou when something changed.
    const Estacao &estacao() const { return m_estacao; }
    void setEstacao(const Estacao &estacao);
    void setArquivo(const QString &arquivo);
    void setLetra(const QString &letra);
    void setIdent(const QString &ident);
    void setFone(const QString &fone);
    void setPrefixo(const QString &prefixo);
    void setCfgSerial(const QString &cfg);
    // A reference for the whole run: the terminal's title follows it.
    const QString &arquivoAtual() const { return m_estacao.arquivo; }
    const QString &cfgSerial() const { return m_estacao.cfgSerial; }
    bool modoModem() const; // the current settings select the modem

    bool conectado() const { return m_conectado; }

    // The last failed file or port operation, 0 when it succeeded.
    qint16 numErro() const { return m_numErro; }
    void setNumErro(qint16 numErro) { m_numErro = numErro; }
    // For operations that only answer their failures: a success keeps the last failure's number.
    void registraFalha(qint16 numErro);

    // The "Última Leitura" text: the stamp of the last reading, or "OK" after a confirmed send.
    QString ultimaLeitura() const { return m_ultimaLeitura; }
    void setUltimaLeitura(const QString &texto);
    // Stamps a reading taken at `quando` ("UL: ...").
    void carimbaLeitura(const QDateTime &quando);

    // The line is held: an exchange, a modem command, a port configuration, or a round.
    bool ocupada() const { return m_link.ocupado() || m_rodada; }
    bool livre() const { return !ocupada(); }

    // A round holds the session: the user's commands are refused until it gives it back. False
    // when the line or the session is already held.
    bool reservaRodada();
    void liberaRodada();
    bool emRodada() const { return m_rodada; }
    // Another program has the line (the collector, while this one watches its folder): every
    // command is refused, a round's too, and the port is never opened.
    void setSomenteLeitura(bool somenteLeitura) { m_somenteLeitura = somenteLeitura; }
    bool somenteLeitura() const { return m_somenteLeitura; }

    // The dial-first rule: the station's settings select the modem and no call is up.
    bool precisaDiscar(const Pedido &pedido = {}) const;

    // The commands. Each answers its exchange; a refused one sent nothing.
    Troca troca(TipoTroca tipo, const QString &comando, const Pedido &pedido = {});
    Troca leVariaveis(const Pedido &pedido = {});
    Troca leParametros(const Pedido &pedido = {});
    Troca leRelatorio(const Pedido &pedido = {});
    Troca console(const QString &comando, const Pedido &pedido = {});
    Troca enviaParametro(const QString &comando, const Pedido &pedido = {});
    Troca disca(const Pedido &pedido = {});
    Troca desliga(const Pedido &pedido = {});
    Troca comandoModem(const QString &comando, const Pedido &pedido = {});
    // Dials when the rule asks for it. False when the dial was refused (the line was held);
    // true when no dial was needed or the dial went out, whatever its outcome.
    bool discaSePreciso(const Pedido &pedido = {});
    // Configures and opens the port with the station's settings; keeps the error number (a
    // refusal keeps the former one). The caller shows the failure.
    ResultadoPorta configuraPorta(const Pedido &pedido = {});

Q_SIGNALS:
    void trocaConcluida(const Troca &troca);
    void ocupacaoMudou(bool ocupada);
    void portaPerdida(qint16 numErro);
    void portaReaberta(const QString &dispositivo);
    void chamadaMudou(bool conectado);
    // The call ended without a hang-up of ours: the modem said NO CARRIER, or the port went
    // (closing it drops DTR, on which a modem hangs up). The next command dials again.
    void chamadaPerdida();
    void estacaoMudou(const Estacao &estacao);
    void ultimaLeituraMudou(const QString &texto);

public Q_SLOTS:
    // The port came back (see ReaberturaPorta): the loss's error number is over.
    void avisaReabertura(const QString &dispositivo);

private:
    class Captura;
    const Estacao &estacaoDe(const Pedido &pedido) const;
    bool recusaPelaRodada(const Pedido &pedido) const;
    Troca recusa(TipoTroca tipo, const QString &comando, const Estacao &estacao);
    void mudaEstacao(QString Estacao::*campo, const QString &valor);
    void avaliaOcupacao();
    void perdeChamada();

    SerialLink m_link;
    Modem m_modem;
    Estacao m_estacao;
    bool m_conectado = false;
    QByteArray m_caudaRecebida; // the end of what came in on a call, for a code split between reads
    qint16 m_numErro = 0;
    QString m_ultimaLeitura;
    bool m_rodada = false;
    bool m_somenteLeitura = false;
    bool m_ocupada = false; // as last signalled
};
