#pragma once
// The message boxes of the error messages: a real QMessageBox with the box's title and text, a
// single OK button and no icon. Widget layer.

#include "store/errors.h"

#include <QPointer>
#include <QWidget>

class CaixaMensagem : public ErrorView
{
public:
    explicit CaixaMensagem(QWidget *pai = nullptr) : m_pai(pai) {}

    void mostraCaixa(const CaixaErro &caixa) override;

    // The text as the box lays it out: "\r\n" and a lone "\r" both end a line.
    static QString textoExibido(const QString &texto);

private:
    QPointer<QWidget> m_pai;
};
