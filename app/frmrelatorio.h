#pragma once
// The report window "Relatório": an MDI child with one read-only-looking text box that shows the
// last report read. Created on the first report; a later report replaces its text. Widget layer.

#include <QWidget>

class QMdiArea;
class QPlainTextEdit;

class FrmRelatorio : public QWidget
{
    Q_OBJECT
public:
    explicit FrmRelatorio(QWidget *parent = nullptr);

    QPlainTextEdit *texto() const { return m_text1; }
    void setTexto(const QString &texto);

    // The report window of `mdi`, created and added (not maximized) when there is none yet,
    // with `texto` in it, shown and active.
    static FrmRelatorio *mostra(QMdiArea &mdi, const QString &texto);

private:
    QPlainTextEdit *m_text1 = nullptr;
};
