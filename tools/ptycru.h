#pragma once
// One pseudo-terminal pair opened raw, for the simulators, the test pieces and the benchmarks:
// the program opens the slave's path as its port, the owner plays the far end on the master.
// The slave is held open too, so the master never sees a hang-up while the program closes and
// reopens its port; it is closed before the master.

#include <QString>

class PtyCru
{
public:
    enum class Mestre {
        Bloqueante,
        NaoBloqueante, // for readers and writers driven by a QSocketNotifier
    };

    PtyCru() = default;
    ~PtyCru() { fecha(); }
    PtyCru(const PtyCru &) = delete;
    PtyCru &operator=(const PtyCru &) = delete;

    // On failure `erro` gets the step and the system's reason, and nothing stays open.
    bool abre(Mestre modo, QString *erro);
    void fecha(); // slave, then master; the path stays known

    bool aberto() const { return m_mestre >= 0; }
    int mestre() const { return m_mestre; }
    int escravo() const { return m_escravo; }
    QString caminhoEscravo() const { return m_caminho; }

private:
    int m_mestre = -1;
    int m_escravo = -1;
    QString m_caminho;
};
