/*
 * Paints a cell's background according to the Situacao the model reports under PapelSituacao,
 * tinting the palette's base colour. Nenhuma and NuncaLida keep the style's own background.
 */
#include "alarmes/ui/delegadosituacao.h"

#include "alarmes/modelosalarmes.h"

namespace {
// A linear blend per channel: with parte 0.40, 60% of base is kept. For a white base and a tint
// with red 220, red becomes 1·0.6 + (220/255)·0.4 ≈ 0.945, about 241.
QColor mistura(const QColor &base, const QColor &tinta, double parte)
{
    return QColor::fromRgbF(float(base.redF() * (1 - parte) + tinta.redF() * parte),
                            float(base.greenF() * (1 - parte) + tinta.greenF() * parte),
                            float(base.blueF() * (1 - parte) + tinta.blueF() * parte));
}
} // namespace

QColor DelegadoSituacao::cor(int situacao, const QColor &base)
{
    switch (Situacao(situacao)) {
    case Situacao::Ativo:
        return mistura(base, QColor(220, 40, 40), 0.40);
    case Situacao::Reconhecido:
        return mistura(base, QColor(230, 150, 0), 0.35);
    case Situacao::SemResposta:
        return mistura(base, QColor(150, 70, 210), 0.35);
    case Situacao::Bom:
        return mistura(base, QColor(40, 170, 70), 0.25);
    case Situacao::Nenhuma:
    case Situacao::NuncaLida:
        break;
    }
    // An invalid colour makes initStyleOption leave the background brush as the style set it.
    return {};
}

void DelegadoSituacao::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor c = cor(index.data(PapelSituacao).toInt(), option->palette.color(QPalette::Base));
    if (c.isValid())
        option->backgroundBrush = c;
}
