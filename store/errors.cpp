/*
 * Turns an error number into a titled Portuguese message box and hands it to a window. caixaErro
 * picks the family by range: 8000-8020 is serial, 48-76 is disk, anything else is general, and 0
 * gives no box. Each family has its own switch for the numbers it knows. Any other number falls
 * back to descricaoPadrao, whose last resort is a generic text that quotes the number. MostraErro
 * calls the view only for a non-zero number.
 */
#include "store/errors.h"

namespace {
// Disk texts for the 48-76 range. A number in the range without its own case, such as 57, gets
// descricaoPadrao's text. A number known to neither switch, such as 50, gets the generic text
// "(50)" under the disk title.
QString mensagemDisco(qint16 n)
{
    switch (n) {
    case 53:
        return QStringLiteral("Arquivo não encontrado");
    case 61:
        return QStringLiteral("Disco cheio");
    case 64:
        return QStringLiteral("Nome do arquivo errado");
    case 68:
        return QStringLiteral("Dispositivo não disponível");
    case 70:
        return QStringLiteral("Permisão negada");
    case 71:
        return QStringLiteral("Erro de leitura no disco");
    case 74:
        return QStringLiteral("O nome não pode ser renomeado\r\ncom drive diferente.");
    case 75:
        return QStringLiteral("Caminho ou arquivo especificado inválido");
    case 76:
        return QStringLiteral("Caminho não encontrado");
    default:
        return descricaoPadrao(n);
    }
}

// Serial texts for 8000-8020. 8017 has no case, so caixaErro still gives it the communication
// title but descricaoPadrao's generic text with "(8017)".
QString mensagemComunicacao(qint16 n)
{
    switch (n) {
    case 8000:
        return QStringLiteral("Operação não válida enquanto a porta estiver em uso");
    case 8001:
        return QStringLiteral("Timeout value must be greater than zero");
    case 8002:
        return QStringLiteral("Número da porta inválido");
    case 8003:
        return QStringLiteral("Propriedade disponível somente em tempo de execução");
    case 8004:
        return QStringLiteral("Propriedade é lida somente em tempo de execução");
    case 8005:
        return QStringLiteral("Porta já esta em uso");
    case 8006:
        return QStringLiteral("O dispositivo especificado não é válido\rou não está disponível.");
    case 8007:
        return QStringLiteral("Baud rate não existe");
    case 8008:
        return QStringLiteral("O tamanho do byte especificado não é válido");
    case 8009:
        return QStringLiteral("The default parameters are in error");
    case 8010:
        return QStringLiteral("A porta especificada não esta disponível\r(bloqueada por outro programa).");
    case 8011:
        return QStringLiteral("The function cannot allocate the queues");
    case 8012:
        return QStringLiteral("O dispositivo não esta aberto");
    case 8013:
        return QStringLiteral("O dispositivo já esta aberto");
    case 8014:
        return QStringLiteral("Could not enable comm notification");
    case 8015:
        return QStringLiteral("não foi possível setar o estado da COM");
    case 8016:
        return QStringLiteral("Could not set comm event mask");
    case 8018:
        return QStringLiteral("Uma porta de comunicação válida deve ser selecionada");
    case 8019:
        return QStringLiteral("Device busy");
    case 8020:
        return QStringLiteral("Erro de leitura no dispositivo da COM");
    default:
        return descricaoPadrao(n);
    }
}
} // namespace

// Also holds the program's own PortaSemPermissao (8100). caixaErro routes that number here because
// it lies outside both the serial and the disk ranges.
QString descricaoPadrao(qint16 n)
{
    switch (n) {
    case Erro::PortaSemPermissao:
        return QStringLiteral("Permissão negada para abrir a porta serial.\r\n"
                              "O usuário precisa ter acesso ao dispositivo (no Linux, pertencer ao grupo dialout).");
    case 3:
        return QStringLiteral("Return sem GoSub");
    case 5:
        return QStringLiteral("Chamada de procedimento ou argumento inválido");
    case 6:
        return QStringLiteral("Estouro de capacidade");
    case 7:
        return QStringLiteral("Memória insuficiente");
    case 9:
        return QStringLiteral("Índice fora do intervalo");
    case 11:
        return QStringLiteral("Divisão por zero");
    case 13:
        return QStringLiteral("Tipos incompatíveis");
    case 28:
        return QStringLiteral("Espaço de pilha insuficiente");
    case 48:
        return QStringLiteral("Erro ao carregar a biblioteca");
    case 49:
        return QStringLiteral("Convenção de chamada de biblioteca inválida");
    case 51:
        return QStringLiteral("Erro interno");
    case 52:
        return QStringLiteral("Nome ou número de arquivo inválido");
    case 54:
        return QStringLiteral("Modo de arquivo inválido");
    case 55:
        return QStringLiteral("O arquivo já está aberto");
    case 57:
        return QStringLiteral("Erro de entrada/saída no dispositivo");
    case 58:
        return QStringLiteral("O arquivo já existe");
    case 59:
        return QStringLiteral("Tamanho de registro inválido");
    case 62:
        return QStringLiteral("Leitura após o fim do arquivo");
    case 63:
        return QStringLiteral("Número de registro inválido");
    case 67:
        return QStringLiteral("Arquivos abertos demais");
    default:
        // The number is printed signed as given, so -1 reads "(-1)".
        return QStringLiteral("Erro definido pelo aplicativo ou pelo objeto (%1)").arg(n);
    }
}

// The tests run in this order. 0 comes first and gives an empty box of family Nenhum. 8000-8020
// comes next. Then anything below 48 or above 76, negatives included, is general, which leaves
// only 48-76 for disk.
CaixaErro caixaErro(qint16 n)
{
    if (n == 0)
        return {};
    if (n >= 8000 && n <= 8020)
        return {FamiliaErro::Comunicacao, QStringLiteral("ERRO de comunicação"), mensagemComunicacao(n)};
    if (n < 48 || n > 76)
        return {FamiliaErro::Outro, QStringLiteral(" ERRO"), descricaoPadrao(n)};
    return {FamiliaErro::Disco, QStringLiteral("Erro de Disco"), mensagemDisco(n)};
}

void MostraErro(qint16 numErro, ErrorView &view)
{
    // Zero means no error, so the view is not called at all.
    if (numErro != 0)
        view.mostraCaixa(caixaErro(numErro));
}
