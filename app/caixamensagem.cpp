#include "app/caixamensagem.h"

#include <QMessageBox>
#include <QPushButton>

void CaixaMensagem::mostraCaixa(const CaixaErro &caixa)
{
    QMessageBox box(QMessageBox::NoIcon, caixa.titulo, textoExibido(caixa.texto), QMessageBox::Ok, m_pai);
    box.setObjectName(QStringLiteral("CaixaErro"));
    box.setTextFormat(Qt::PlainText);
    // Some styles put a picture on the standard buttons; the box shows none at all.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
}

QString CaixaMensagem::textoExibido(const QString &texto)
{
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}
