#pragma once
// What the program may write in its folder: the folder lock held for the whole run (a second
// program on the same folder would write over this one's files), and the files that are there
// but could not be loaded whole, which are the user's data and never written over. Core layer
// (QtCore only): the main window asks before each write and shows the refusals.

#include <QString>

#include <memory>

class QLockFile;

class ProtecaoArquivos
{
public:
    enum class Trava {
        Obtida,   // this program holds the folder
        SemTrava, // the folder takes no lock file (not writable): go on as before
        EmUso,    // another running program holds it
        Coleta,   // the collector holds it: this program may only watch what it stores
    };

    // The file name of the collector's executable, as its lock records it.
    static const QString kProgramaColeta;

    // pasta: the program's folder; relative names below lie in it.
    explicit ProtecaoArquivos(const QString &pasta);
    ~ProtecaoArquivos();
    ProtecaoArquivos(const ProtecaoArquivos &) = delete;
    ProtecaoArquivos &operator=(const ProtecaoArquivos &) = delete;

    // Takes the folder's lock once; later calls keep it. A lock whose program is gone is taken over.
    // A lock the collector holds leaves this program watching (somenteLeitura).
    Trava trava();
    bool travada() const { return m_trava != nullptr; }
    // Another program held the folder: this one writes nothing in it, not even window places.
    bool recusada() const { return m_recusada; }
    // The collector held the folder: this program watches, and writes nothing but the readings
    // database's acknowledgements.
    bool somenteLeitura() const { return m_somenteLeitura; }
    // Window places, recent files, preferences: none while another program holds the folder.
    bool escreveNaPasta() const { return !m_recusada && !m_somenteLeitura; }
    // Whether a collector still holds the folder now (the one seen at start, or another started
    // since), by the lock's record and the process it names; never takes the lock.
    bool coletaAtiva() const;

    // A station file that could not be loaded whole: not written until the user names it in the
    // save dialog (escolhidoParaGravar), however its path is spelt.
    void naoCarregado(const QString &arquivo);
    void escolhidoParaGravar(const QString &arquivo);
    bool gravavel(const QString &arquivo) const;

    // "QLM.INI" that could not be loaded whole stays as it is for the whole run.
    void iniNaoCarregado() { m_iniNaoGravar = true; }
    bool iniGravavel() const { return !m_iniNaoGravar; }

private:
    QString limpo(const QString &arquivo) const;

    QString m_pasta;
    QString m_naoGravar; // clean absolute path, empty when every station file may be written
    bool m_iniNaoGravar = false;
    bool m_recusada = false;
    bool m_somenteLeitura = false;
    std::unique_ptr<QLockFile> m_trava;
};
