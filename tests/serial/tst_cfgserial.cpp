// The port, line settings, dial prefix and modem echo that an eight-digit settings string gives.

#include "serial/cfgserial.h"

#include <QTest>

// A single data-driven test: every row feeds each CfgSerial accessor the same settings string.
class TstCfgSerial : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valores_data();
    void valores();
};

// As the rows show, the digits are in order: port minus one, speed, parity, data bits, stop bits,
// echo, connection mode and dial prefix. Worked row "32211111": port 3+1=4, speed 2 gives 9600,
// parity 2 gives E, then 8 data bits, 2 stop bits, echo 1 gives "ate0\r", mode 1 is the modem, and
// prefix 1 gives ATDP.
void TstCfgSerial::valores_data()
{
    QTest::addColumn<QString>("cfg");
    QTest::addColumn<int>("porta");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("prefixo");
    QTest::addColumn<QString>("eco");
    QTest::addColumn<int>("modo"); // connection mode; any but 0 is the modem mode

    QTest::newRow("COM2 1200 N 8 1, local") << "10010000" << 2 << "1200,N,8,1"
                                            << "ATDT"
                                            << "" << 0;
    QTest::newRow("COM4 9600 E 8 2, modem echo off, pulse") << "32211111" << 4 << "9600,E,8,2"
                                                            << "ATDP"
                                                            << "ate0\r" << 1;
    QTest::newRow("COM3 14400 O 7 1, modem echo on") << "23100010" << 3 << "14400,O,7,1"
                                                     << "ATDT"
                                                     << "ate1\r" << 1;
    QTest::newRow("COM1 19200 N 7 1") << "04000000" << 1 << "19200,N,7,1"
                                      << "ATDT"
                                      << "" << 0;
    QTest::newRow("modem, odd echo digit: no command") << "00000710" << 1 << "1200,N,7,1"
                                                       << "ATDT"
                                                       << "" << 1;
    QTest::newRow("connection 2: modem, no command") << "00000020" << 1 << "1200,N,7,1"
                                                     << "ATDT"
                                                     << "" << 2;
    // Speed digit 5 and parity digit 3 give empty texts, and the port text keeps its commas around
    // them.
    QTest::newRow("speed and parity out of range") << "05300000" << 1 << ",,7,1"
                                                   << "ATDT"
                                                   << "" << 0;
    QTest::newRow("large digits wrap to their last digit") << "99999999" << 10 << ",,6,0"
                                                           << "ATDT"
                                                           << "" << 9;
    QTest::newRow("letters count as 0") << "xxxxxxxx" << 1 << ",,7,1"
                                        << "ATDT"
                                        << "" << 0;
    QTest::newRow("empty string") << "" << 1 << ",,7,1"
                                  << "ATDT"
                                  << "" << 0;
    // The missing digits read as 0: "120" gives port 2, speed 9600, parity N, and then the
    // zero-digit defaults of 7 data bits and 1 stop bit.
    QTest::newRow("short string") << "120" << 2 << "9600,N,7,1"
                                  << "ATDT"
                                  << "" << 0;
    QTest::newRow("longer than eight") << "1001000012" << 2 << "1200,N,8,1"
                                       << "ATDT"
                                       << "" << 0;
}

// Checks textoPorta against the joined speed, parity and bits, so both ways of getting the line
// settings must agree; modoModem must be true exactly when modo is not 0.
void TstCfgSerial::valores()
{
    QFETCH(QString, cfg);
    QFETCH(int, porta);
    QFETCH(QString, texto);
    QFETCH(QString, prefixo);
    QFETCH(QString, eco);
    QFETCH(int, modo);

    QCOMPARE(CfgSerial::numeroPorta(cfg), porta);
    QCOMPARE(CfgSerial::textoPorta(cfg), texto);
    QCOMPARE(CfgSerial::velocidade(cfg) + ',' + CfgSerial::paridade(cfg) + ',' +
                 QString::number(CfgSerial::bitsDados(cfg)) + ',' + QString::number(CfgSerial::bitsParada(cfg)),
             texto);
    QCOMPARE(CfgSerial::prefixoDiscagem(cfg), prefixo);
    QCOMPARE(CfgSerial::comandoEco(cfg), eco);
    QCOMPARE(CfgSerial::modo(cfg), modo);
    QCOMPARE(CfgSerial::modoModem(cfg), modo != 0);
}

QTEST_GUILESS_MAIN(TstCfgSerial)
#include "tst_cfgserial.moc"
