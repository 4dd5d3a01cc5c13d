#pragma once
// A simulated MTQ station. It listens for its own letter and identifier in the framing the
// program writes (ENQ or "&", the letter, the identifier and CR, the command and CR, and for
// a parameter reading the confirmation "0" and CR) and answers after a delay:
//   ENQ "3,3,3,3"        the block of variables  "V/10/20/30/" CR LF
//   ENQ "7,7,7,7" + "0"  the parameters          "P/1/2/3/" CR LF
//   ENQ "1,2, 5,120"     writes parameter 5      "P5=120 OK" CR LF
//   ENQ "0,2, 5,0"       reads parameter 5       "L/120/" CR LF
//   ENQ "2,..."          a few lines of help
//   "&" "3,3,3,3"        a report of several lines
// Anything addressed to another station is ignored; an unknown command answers "ERRO".

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class EstacaoSimulada : public QObject
{
    Q_OBJECT
public:
    explicit EstacaoSimulada(QObject *parent = nullptr);

    void setLetra(QChar letra) { m_letra = letra; }
    void setIdent(const QString &ident) { m_ident = ident; }
    void setVariaveis(const QStringList &valores) { m_variaveis = valores; }
    void setParametros(const QStringList &valores) { m_parametros = valores; }
    void setAtraso(int ms) { m_atraso = ms; }

    QChar letra() const { return m_letra; }
    QString ident() const { return m_ident; }
    const QStringList &parametros() const { return m_parametros; }

    void recebe(const QByteArray &bytes);
    void reinicia();

Q_SIGNALS:
    void responde(const QByteArray &bytes);
    void anota(const QString &texto); // what it understood, for the wire log

private:
    enum class Estado { Ocioso, Letra, Ident, Comando, Confirmacao };
    void trataCaractere(char c);
    void trataComando(const QString &comando);
    void agenda(const QByteArray &resposta);
    QByteArray relatorio() const;
    static QByteArray bloco(char preambulo, const QStringList &valores);

    QChar m_letra = QLatin1Char('B');
    QString m_ident = QStringLiteral("0001");
    QStringList m_variaveis;
    QStringList m_parametros;
    int m_atraso = 100;
    Estado m_estado = Estado::Ocioso;
    bool m_relatorio = false; // started with "&"
    QByteArray m_linha;
    QList<QByteArray> m_pendentes;
};
