#pragma once
// The bridge between what the program reads and the readings database: a page reading (its items
// and the block) or a parameters reading as the records the database keeps, an exchange of the
// session as a journal row, and the last kept reading as the texts the page shows again. Plain
// functions; core layer (QtCore, over page/, sessao/ and leituras/).

#include "leituras/registros.h"
#include "page/contextopagina.h"
#include "page/itenspagina.h"
#include "page/resposta.h"
#include "page/valoreslidos.h"
#include "sessao/troca.h"

#include <QDateTime>
#include <QStringList>

ChaveEstacao chaveEstacao(const Estacao &estacao);

// Every item with its configuration, the block field at its position and the text its row shows,
// as valoresLidos gives them: the page, timed reading and a round keep their readings through it.
LeituraVariaveis leituraVariaveis(const ChaveEstacao &estacao, qint64 instante, const QList<ValorBloco> &valores);
// One value per parameter the answer reports, with its title (section #3#, as the selector shows it).
LeituraParametros leituraParametros(const ChaveEstacao &estacao, qint64 instante, const QStringList &titulos,
                                    const RespostaPreparada &resposta);

RegistroTroca registroTroca(const Troca &troca);

// The page's items matched to the reading's values by their stored lines. The block itself is
// not kept: Combo1 shows "Posição k = v" for the positions the items read, "Posição k" for the
// others, up to the farthest of 86 and the positions read.
LeituraLembrada lembraLeitura(const UltimaLeitura &leitura, const ItensPagina &itens);
