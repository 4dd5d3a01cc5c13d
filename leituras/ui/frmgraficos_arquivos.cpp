// "Gráficos": what leaves the window as a file, the readings as CSV and the chart as PNG.

#include "leituras/ui/frmgraficos.h"

#include "leituras/exportacaocsv.h"
#include "leituras/fonteleituras.h"
#include "leituras/ui/dlgexportacao.h"
#include "leituras/ui/vistatendencia.h"

#include <QChart>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>

#include <algorithm>

namespace {
// Every date shown in the window's texts and captions uses this format, day first and down to the
// second.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy HH:mm:ss");
} // namespace

// The name proposed is in the station file's folder, made from the file's base name (or "leituras"
// when it has none), a hyphen and m_ate's day as yyyy-MM-dd, passed with the extension through
// nomeArquivoSeguro. For example, station file "est1.dat" gives "est1-" followed by that day. An
// index outside m_estacoes gets a default ChaveEstacao from value().
QString FrmGraficos::nomeProposto(const QString &extensao) const
{
    const ChaveEstacao estacao = m_estacoes.value(m_estacao->currentIndex());
    const QFileInfo arquivo(estacao.arquivo);
    const QString base = arquivo.completeBaseName().isEmpty() ? QStringLiteral("leituras") : arquivo.completeBaseName();
    const QString dia = QDateTime::fromMSecsSinceEpoch(m_ate).toString(QStringLiteral("yyyy-MM-dd"));
    return QFileInfo(arquivo.absolutePath(), nomeArquivoSeguro(base + u'-' + dia, extensao)).filePath();
}

FrmGraficos::IntervaloExportacao FrmGraficos::intervaloExportacao() const
{
    // faixaVisivel is the zoom when there is one, else the chosen range fitted to the data, so the
    // dialog proposes what the chart shows.
    const auto [de, ate] = m_vista->faixaVisivel();
    IntervaloExportacao intervalo{de, ate, false};
    // What is shown reaches the newest reading of a moving period: the readings stored since,
    // up to the moment of the export, belong in the file too.
    const bool movel = m_periodo->currentIndex() != int(Periodo::Intervalo) || m_ate >= m_relogio();
    // The "up to now" offer also needs the drawing to show its end, so a zoom into the past
    // exports just that stretch.
    intervalo.ateAgora = movel && m_vista->mostraOFim();
    return intervalo;
}

// Returns nullopt when the dialog is cancelled, otherwise the range as the user left it in the
// dialog.
std::optional<FrmGraficos::IntervaloExportacao> FrmGraficos::perguntaIntervalo()
{
    const IntervaloExportacao proposto = intervaloExportacao();
    DlgExportacao dialogo(m_estacao->currentText(), proposto.de, proposto.ate, proposto.ateAgora, this);
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    return IntervaloExportacao{dialogo.de(), dialogo.ate(), dialogo.ateAgora()};
}

// The steps run in order: refuse while an export runs, need a station, ask the range, then ask the
// file. A cancel at any step returns with nothing changed and no signal.
void FrmGraficos::exporta()
{
    if (m_exportacao->emCurso())
        return;
    const int indice = m_estacao->currentIndex();
    if (indice < 0 || indice >= m_estacoes.size()) {
        m_situacao->setText(QStringLiteral("Nenhuma estação para exportar."));
        return;
    }
    const std::optional<IntervaloExportacao> intervalo = perguntaIntervalo();
    if (!intervalo)
        return;
    QString destino = m_escolhe(this, nomeProposto(QStringLiteral("csv")), QStringLiteral("Planilha CSV (*.csv)"));
    if (destino.isEmpty())
        return;
    // A name without a suffix gets ".csv", so "dados" becomes "dados.csv", while "dados.txt" is
    // kept as typed.
    if (QFileInfo(destino).suffix().isEmpty())
        destino += QStringLiteral(".csv");
    PedidoExportacao pedido;
    pedido.estacao = m_estacoes[indice];
    pedido.de = intervalo->de;
    // Up to now, read when the export starts: the newest reading stored is in the file.
    pedido.ate = intervalo->ateAgora ? std::max(m_relogio(), m_vista->ultimoPonto()) : intervalo->ate;
    pedido.destino = destino;
    m_textoExportacao =
        QStringLiteral("para \"%1\", de %2 até %3")
            .arg(QFileInfo(destino).fileName(), QDateTime::fromMSecsSinceEpoch(pedido.de).toString(kFormatoData),
                 QDateTime::fromMSecsSinceEpoch(pedido.ate).toString(kFormatoData));
    // The button stays off until mostraResultado turns it on again, so a second export cannot
    // start over this one.
    m_exportar->setEnabled(false);
    m_situacao->setText(QStringLiteral("Exportando leituras %1...").arg(m_textoExportacao));
    m_exportacao->inicia(pedido, m_fonte->exportador());
}

void FrmGraficos::mostraResultado(const ResultadoExportacao &resultado)
{
    m_exportar->setEnabled(true);
    QString texto = textoExportacao(resultado);
    if (resultado.estado == ResultadoExportacao::Estado::Gravado) {
        // For a written file, the result's last character is dropped and the file and range are
        // added before a new full stop, giving "... para "x.csv", de ... até ...".
        texto.chop(1); // the full stop
        texto += u' ' + m_textoExportacao + u'.';
    }
    m_situacao->setText(texto);
    Q_EMIT exportacaoTerminada(resultado.ok());
}

QStringList FrmGraficos::partesLegenda() const
{
    QStringList itens;
    // The items are taken from the drawn curves, not from the list's checks, so the caption names
    // what the picture holds.
    for (const CurvaTendencia &c : m_vista->curvas())
        itens << nomeItemTendencia(c.item);
    const auto [de, ate] = m_vista->faixaVisivel();
    return {m_estacao->currentText(), itens.join(QStringLiteral(", ")),
            QStringLiteral("de %1 até %2")
                .arg(QDateTime::fromMSecsSinceEpoch(de).toString(kFormatoData),
                     QDateTime::fromMSecsSinceEpoch(ate).toString(kFormatoData))};
}

QString FrmGraficos::legendaImagem() const
{
    return partesLegenda().join(QStringLiteral(" — "));
}

void FrmGraficos::salvaImagem()
{
    // A cancel leaves the chart as it was.
    const QString destino = m_escolhe(this, nomeProposto(QStringLiteral("png")), QStringLiteral("Imagem PNG (*.png)"));
    if (destino.isEmpty())
        return;
    // The picture says what it shows: the caption as the chart's title while it is taken, a line
    // for each part so that none is cut; the mouse's label is not part of it.
    const QString legenda = legendaImagem();
    QStringList linhas = partesLegenda();
    for (QString &linha : linhas)
        linha = linha.toHtmlEscaped();
    QChart *grafico = m_vista->chart();
    // This hides the value label and its marker so the grab does not capture them.
    m_vista->escondeValor();
    grafico->setTitle(linhas.join(QStringLiteral("<br>")));
    // Activating the layout makes room for the title before the grab; without it the picture could
    // be taken with the old layout.
    if (grafico->layout())
        grafico->layout()->activate();
    QImage imagem = m_vista->grab().toImage();
    // The title is removed right after the grab, so the chart on screen never shows it.
    grafico->setTitle(QString());
    imagem.setText(QStringLiteral("Description"), legenda);
    QSaveFile arquivo(destino);
    // QSaveFile replaces the destination only on commit, so a failure at any of the three steps
    // leaves an earlier file untouched.
    const bool ok = arquivo.open(QIODevice::WriteOnly) && imagem.save(&arquivo, "PNG") && arquivo.commit();
    QString detalhe;
    if (ok) {
        m_situacao->setText(QStringLiteral("Imagem gravada em %1.").arg(QFileInfo(destino).fileName()));
    } else {
        detalhe = arquivo.errorString();
        m_situacao->setText(
            QStringLiteral("Não foi possível gravar %1: %2").arg(QFileInfo(destino).fileName(), detalhe));
    }
    Q_EMIT imagemGravada(ok, detalhe);
}
