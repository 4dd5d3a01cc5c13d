#pragma once
// "Exportar Leituras": the range of the export, seen and changed before the file is chosen. "De"
// and "Até" start at the range the trend shows; "Até agora" (checked when the trend shows the
// newest reading) takes every reading up to the moment of the export. "Até" takes its whole
// second: a reading at 10:00:00.500 is in an export "até 10:00:00".

#include <QDialog>

class QCheckBox;
class QDateTimeEdit;

class DlgExportacao : public QDialog
{
    Q_OBJECT
public:
    // The range in UTC ms.
    DlgExportacao(const QString &estacao, qint64 de, qint64 ate, bool ateAgora, QWidget *parent = nullptr);

    qint64 de() const;
    qint64 ate() const; // the end of the second "Até" shows
    bool ateAgora() const;

private:
    QDateTimeEdit *m_de = nullptr;
    QDateTimeEdit *m_ate = nullptr;
    QCheckBox *m_agora = nullptr;
};
