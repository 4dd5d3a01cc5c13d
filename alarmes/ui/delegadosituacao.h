#pragma once
// Paints a cell's background by what its PapelSituacao stands for: the palette's base tinted
// towards red, amber, violet or green, so the text keeps the palette's colour and stays readable
// in a dark theme. The cell's text carries a symbol too: the colour is never alone.

#include <QStyledItemDelegate>

class DelegadoSituacao : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The tint of a situation over a base colour; invalid for none.
    static QColor cor(int situacao, const QColor &base);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
