#pragma once
// The main window of a window test: a temporary program folder with the shipped defaults, a fake
// line and a virtual clock, made before each test function and undone after it (the window
// first, pending modal windows before it).

#include "apoio.h"
#include "fakeline.h"
#include "virtualclock.h"

#include "app/mdiform1.h"

#include <memory>

class JanelaFalsa
{
protected:
    void criaJanela()
    {
        m_pasta = std::make_unique<PastaPrograma>();
        m_pasta->copiaPadrao();
        m_relogio = std::make_unique<VirtualClock>();
        m_line = std::make_unique<FakeLine>();
    }
    void desfazJanela()
    {
        cancelaModaisPendentes();
        m_w.reset();
        m_line.reset();
        m_relogio.reset();
        m_pasta.reset();
    }

    std::unique_ptr<PastaPrograma> m_pasta;
    std::unique_ptr<VirtualClock> m_relogio;
    std::unique_ptr<FakeLine> m_line;
    std::unique_ptr<MDIForm1> m_w;
};
