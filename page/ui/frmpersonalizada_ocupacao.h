#pragma once
// Holds the custom page busy for one send: the page's reading takes no other command until it
// ends, and the toolbar and the selector follow (ajustaOcupacao). Private to the page's files.

#include "page/ui/frmpersonalizada.h"

class FrmPersonalizada::Ocupacao
{
public:
    explicit Ocupacao(FrmPersonalizada *pagina) : m_ocupacao(pagina->m_leitura) {}

private:
    LeituraPagina::Ocupacao m_ocupacao;
};
