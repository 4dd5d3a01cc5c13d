#pragma once
// Hover help: while the pointer moves over a registered widget, its text goes to the status
// bar's "Info" panel (an empty text clears it). Widgets not registered leave the panel alone.
// Widget layer.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

class AjudaFlutuante : public QObject
{
    Q_OBJECT
public:
    explicit AjudaFlutuante(std::function<void(const QString &)> mostra, QObject *parent = nullptr);

    // Pointer moves over w show texto. Parts that belong to w without a text of their own (a
    // panel's caption, a toolbar's buttons) are registered with w's text too.
    void registra(QWidget *w, const QString &texto);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QString &)> m_mostra;
    QHash<QObject *, QString> m_textos;
};
