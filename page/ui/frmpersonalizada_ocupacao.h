#pragma once
// Holds the custom page busy for one reading or send: the toolbar and the selector take no
// command until it ends. Private to the page's files.

#include "page/ui/frmpersonalizada.h"

#include <QComboBox>
#include <QPointer>

class FrmPersonalizada::Ocupacao
{
public:
    explicit Ocupacao(FrmPersonalizada *pagina) : m_pagina(pagina)
    {
        m_focoNoCombo = pagina->m_combo2->hasFocus();
        ++pagina->m_ocupada;
        pagina->ajustaOcupacao();
    }
    ~Ocupacao()
    {
        if (!m_pagina)
            return; // closed while it waited
        --m_pagina->m_ocupada;
        m_pagina->ajustaOcupacao();
        if (m_focoNoCombo && !m_pagina->ocupada())
            m_pagina->m_combo2->setFocus();
    }
    Ocupacao(const Ocupacao &) = delete;
    Ocupacao &operator=(const Ocupacao &) = delete;

private:
    QPointer<FrmPersonalizada> m_pagina;
    bool m_focoNoCombo = false;
};
