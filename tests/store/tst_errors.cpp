// Which box, with which title and text, an error number gets.

#include "store/errors.h"

#include <QTest>

// Lets FamiliaErro be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(FamiliaErro)

namespace {
// Keeps every box MostraErro asks to show instead of showing it, so the test can count and read
// them.
struct VistaGravada : ErrorView
{
    QList<CaixaErro> caixas;
    void mostraCaixa(const CaixaErro &caixa) override { caixas << caixa; }
};
} // namespace

class TstErrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void caixa_data();
    void caixa();
    void descricaoPadraoSempreTemTexto();
    void mostraErro();
};

// Families go by range: 48 to 76 are disk errors (47 and 77 are not), 8000 to 8020 are port errors
// (7999 and 8021 are not), and a number in a range with no text of its own gets descricaoPadrao.
void TstErrors::caixa_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<FamiliaErro>("familia");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("texto");

    // Titles are compared exactly, capitals and the leading space of the "other" title included.
    const QString disco = "Erro de Disco";
    const QString com = "ERRO de comunicação";
    const QString outro = " ERRO";
    // 0 is no error: family Nenhum, empty title and text, and mostraErro checks that no box is
    // shown for it.
    QTest::newRow("0 shows nothing") << 0 << FamiliaErro::Nenhum << ""
                                     << "";
    QTest::newRow("53") << 53 << FamiliaErro::Disco << disco << "Arquivo não encontrado";
    QTest::newRow("61") << 61 << FamiliaErro::Disco << disco << "Disco cheio";
    QTest::newRow("64") << 64 << FamiliaErro::Disco << disco << "Nome do arquivo errado";
    QTest::newRow("68") << 68 << FamiliaErro::Disco << disco << "Dispositivo não disponível";
    // Texts are compared character for character, so the spelling and the line endings (CR LF or
    // CR alone) must stay as given.
    QTest::newRow("70 as the program spells it") << 70 << FamiliaErro::Disco << disco << "Permisão negada";
    QTest::newRow("71") << 71 << FamiliaErro::Disco << disco << "Erro de leitura no disco";
    QTest::newRow("74 on two lines, CR LF")
        << 74 << FamiliaErro::Disco << disco << "O nome não pode ser renomeado\r\ncom drive diferente.";
    QTest::newRow("75") << 75 << FamiliaErro::Disco << disco << "Caminho ou arquivo especificado inválido";
    QTest::newRow("76") << 76 << FamiliaErro::Disco << disco << "Caminho não encontrado";
    QTest::newRow("48 has no message of its own") << 48 << FamiliaErro::Disco << disco << descricaoPadrao(48);
    QTest::newRow("52 has no message of its own") << 52 << FamiliaErro::Disco << disco << descricaoPadrao(52);
    QTest::newRow("47 is no file error") << 47 << FamiliaErro::Outro << outro << descricaoPadrao(47);
    QTest::newRow("77 is no file error") << 77 << FamiliaErro::Outro << outro << descricaoPadrao(77);
    // A negative number falls outside both ranges and gets the default text.
    QTest::newRow("negative") << -1 << FamiliaErro::Outro << outro << descricaoPadrao(-1);
    QTest::newRow("8000") << 8000 << FamiliaErro::Comunicacao << com
                          << "Operação não válida enquanto a porta estiver em uso";
    QTest::newRow("8005") << 8005 << FamiliaErro::Comunicacao << com << "Porta já esta em uso";
    QTest::newRow("8006 on two lines, CR alone") << 8006 << FamiliaErro::Comunicacao << com
                                                 << "O dispositivo especificado não é válido\rou não está disponível.";
    QTest::newRow("8010 on two lines, CR alone")
        << 8010 << FamiliaErro::Comunicacao << com
        << "A porta especificada não esta disponível\r(bloqueada por outro programa).";
    QTest::newRow("8015") << 8015 << FamiliaErro::Comunicacao << com << "não foi possível setar o estado da COM";
    QTest::newRow("8017 has no message of its own") << 8017 << FamiliaErro::Comunicacao << com << descricaoPadrao(8017);
    QTest::newRow("8020") << 8020 << FamiliaErro::Comunicacao << com << "Erro de leitura no dispositivo da COM";
    QTest::newRow("7999 is no port error") << 7999 << FamiliaErro::Outro << outro << descricaoPadrao(7999);
    QTest::newRow("8021 is no port error") << 8021 << FamiliaErro::Outro << outro << descricaoPadrao(8021);
    // 6 has a text of its own though it is in neither range, so its family is still Outro.
    QTest::newRow("6, a table too long") << 6 << FamiliaErro::Outro << outro << "Estouro de capacidade";
    QTest::newRow("port without the user's rights")
        << int(Erro::PortaSemPermissao) << FamiliaErro::Outro << outro
        << "Permissão negada para abrir a porta serial.\r\n"
           "O usuário precisa ter acesso ao dispositivo (no Linux, pertencer ao grupo dialout).";
}

void TstErrors::caixa()
{
    QFETCH(int, numero);
    QFETCH(FamiliaErro, familia);
    QFETCH(QString, titulo);
    QFETCH(QString, texto);

    // The int column is narrowed to the qint16 that caixaErro takes.
    const CaixaErro c = caixaErro(qint16(numero));
    QCOMPARE(c.familia, familia);
    QCOMPARE(c.titulo, titulo);
    QCOMPARE(c.texto, texto);
}

void TstErrors::descricaoPadraoSempreTemTexto()
{
    // Every qint16 value; the counter is an int so that ++n past 32767 cannot wrap and the loop
    // ends.
    for (int n = -32768; n <= 32767; ++n)
        QVERIFY2(!descricaoPadrao(qint16(n)).isEmpty(), qPrintable(QString::number(n)));
    // The default text names the number itself, e.g. "8017".
    QVERIFY(descricaoPadrao(8017).contains("8017"));
}

void TstErrors::mostraErro()
{
    VistaGravada vista;
    MostraErro(0, vista);
    QVERIFY(vista.caixas.isEmpty());
    // A real error gives exactly one box, with the text from the table.
    MostraErro(8005, vista);
    QCOMPARE(vista.caixas.size(), 1);
    QCOMPARE(vista.caixas[0].texto, QString("Porta já esta em uso"));
}

QTEST_GUILESS_MAIN(TstErrors)
#include "tst_errors.moc"
