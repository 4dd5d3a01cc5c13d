#pragma once
// The program's identity on the readings server: a UUID made once and kept in "QLM-identidade"
// in the program's folder, so that rows from two laptops never meet under one sequence number.
// Core layer (QtCore).

#include <QString>
#include <QUuid>

// The folder's identity, made and written on first use. A null UUID when the file can be neither
// read nor written (erro says why); the file is never overwritten when it exists but is unreadable.
QUuid identidadePrograma(const QString &pasta, QString *erro = nullptr);
