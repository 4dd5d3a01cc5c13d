#pragma once
// A PostgreSQL array literal ("{1,2,NULL}", "{\"a\",\"b\"}") built one element at a time, so that
// a batch goes to the server as a few bound arrays and one INSERT ... SELECT FROM unnest(...)
// instead of a statement per row. Core layer (QtCore).

#include <QByteArray>
#include <QString>

#include <optional>

class ListaPg
{
public:
    void reserva(qsizetype caracteres) { m_texto.reserve(caracteres); }
    void numero(qint64 v);
    void numero(std::optional<double> v);
    // An integer element or NULL.
    void inteiro(std::optional<qint64> v);
    // A text element; nulo gives NULL (a missing text is NULL, never "").
    void texto(const QString &v, bool nulo = false);
    // Bytes as a text of hex digits, for decode(..., 'hex') on the server.
    void hex(const QByteArray &v);
    int tamanho() const { return m_tamanho; }
    QString literal() const { return QLatin1Char('{') + m_texto + QLatin1Char('}'); }

private:
    void separa();
    QString m_texto;
    int m_tamanho = 0;
};
