#include "protocol/ui/consolebar.h"

ConsoleBar::ConsoleBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelTerminal"));
}

QString ConsoleBar::comando() const
{
    return QStringLiteral("0,2,1,0");
}
