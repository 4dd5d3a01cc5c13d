#pragma once
// The station record (section #1#, offset 2 of the station table): one line of five fields,
// index of the station entry, identifier, phone number, view (0 terminal, 1 custom page) and
// dial prefix. Pure functions over the field utilities; no widget.

#include <QString>

struct RegistroEstacao
{
    int indice = 0; // 0 "Estação B" .. 24 "Estação Z", -1 no entry selected
    QString ident;  // TxtIdent
    QString fone;   // TxtDisca
    int tela = 0;   // TelaInicial
    QString cmdAT;  // TxtCmdAT: "ATDT" or "ATDP"
};

// " 2,"0001","5551234", 0,"ATDT": numbers with their sign place, texts quoted without escaping.
QString montaRegistro(const RegistroEstacao &r);
// Numbers are read as their leading number, rounded; a quote inside a text ends it.
RegistroEstacao leRegistro(const QString &linha);
// A look-up that found no line: the NE_REF or NE_POS answer of LeItem.
bool ehSentinela(const QString &resposta);

// Defaults of a new station: what "QL_DAT.INI" ships, and what the boxes show when a station
// table has no record or no serial settings.
inline const QString kCfgSerialPadrao = QStringLiteral("02010100"); // COM1, 9600 8N1, Local, tone
RegistroEstacao registroPadrao();

// The letter of the station entry at indice ("B" for 0 .. "Z" for 24): what the station box's
// ninth character gives once the record is applied; empty for no entry.
QString letraIndice(int indice);

// The station letter: the ninth character of the station box's text ("Estação D" -> "D"),
// empty for a shorter text.
