#pragma once
// A line edit's validator that lets in only what a core cleaner keeps (limpaTexto, semControles,
// ...): a refused character typed does nothing, and a text pasted, composed by an input method or
// set by a screen reader arrives without it. Header only, for the ui libraries (QtGui).

#include <QValidator>

class ValidadorLimpeza : public QValidator
{
public:
    using Limpeza = QString (*)(const QString &);

    ValidadorLimpeza(Limpeza limpa, QObject *pai) : QValidator(pai), m_limpa(limpa) {}

    State validate(QString &texto, int &pos) const override
    {
        // A cleaner only removes: a text of the same size is clean.
        const QString limpo = m_limpa(texto);
        if (limpo.size() != texto.size()) {
            pos = int(m_limpa(texto.left(pos)).size());
            texto = limpo;
        }
        return Acceptable;
    }

private:
    Limpeza m_limpa;
};
