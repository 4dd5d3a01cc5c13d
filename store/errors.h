#pragma once
// Error numbers and their Portuguese message boxes: file errors (48-76), serial port errors
// (8000-8020) and everything else. Core layer: it only chooses texts; a window shows them.

#include <QString>

namespace Erro {
// General errors the store reports
constexpr qint16 Estouro = 6;             // a table would pass its 32,767 lines
constexpr qint16 MemoriaInsuficiente = 7; // a file too large to load
// File errors
constexpr qint16 ArquivoNaoEncontrado = 53;
constexpr qint16 DiscoCheio = 61;
constexpr qint16 ErroES = 57; // device input/output error
constexpr qint16 NomeErrado = 64;
constexpr qint16 ArquivosDemais = 67;
constexpr qint16 DispositivoIndisponivel = 68;
constexpr qint16 PermissaoNegada = 70;
constexpr qint16 DiscoNaoPronto = 71;
constexpr qint16 RenomeiaOutroDrive = 74;
constexpr qint16 AcessoInvalido = 75;
constexpr qint16 CaminhoNaoEncontrado = 76;
// Serial port errors
constexpr qint16 PortaAberta = 8000;
constexpr qint16 NumeroPortaInvalido = 8002;
constexpr qint16 PortaEmUso = 8005;
constexpr qint16 DispositivoInvalido = 8006;
constexpr qint16 BaudRateInvalido = 8007;
constexpr qint16 ByteSizeInvalido = 8008;
constexpr qint16 ParametrosInvalidos = 8009;
constexpr qint16 PortaBloqueada = 8010;
constexpr qint16 DispositivoNaoAberto = 8012;
constexpr qint16 EstadoDaCom = 8015;
constexpr qint16 LeituraDaCom = 8020;
// Our own number: the user lacks the rights to the port's device (on Linux, not in the
// dialout group). Outside 8000-8020, so its box carries the general title.
constexpr qint16 PortaSemPermissao = 8100;
} // namespace Erro

// The "Info" panel's text for a command refused because another command holds the serial line.
inline const QString kAvisoLinhaOcupada = QStringLiteral("Comunicação em andamento: comando recusado");
// The same for a command refused because the collector holds the folder and its line, while this
// program only watches what it stores.
inline const QString kAvisoColeta =
    QStringLiteral("Coleta em andamento pelo qlm-coleta: comando recusado (somente leitura)");

enum class FamiliaErro { Nenhum, Comunicacao, Disco, Outro };

struct CaixaErro
{
    FamiliaErro familia = FamiliaErro::Nenhum;
    QString titulo;
    QString texto;
};

// The box MostraErro shows for n; familia Nenhum (and empty texts) for 0.
CaixaErro caixaErro(qint16 n);
// Portuguese text for numbers without a message of their own.
QString descricaoPadrao(qint16 n);

// What a window implements to show a box; MostraErro calls it only for a non-zero number.
class ErrorView
{
public:
    virtual ~ErrorView() = default;
    virtual void mostraCaixa(const CaixaErro &caixa) = 0;
};

void MostraErro(qint16 numErro, ErrorView &view);
