#include "app/caixamensagem.h"

#include <QMessageBox>

void CaixaMensagem::mostraCaixa(const CaixaErro &caixa)
{
    QMessageBox box(QMessageBox::NoIcon, caixa.titulo, textoExibido(caixa.texto), QMessageBox::Ok, m_pai);
    box.setObjectName(QStringLiteral("CaixaErro"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString CaixaMensagem::textoExibido(const QString &texto)
{
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}
