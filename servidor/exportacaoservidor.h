#pragma once
// The CSV export (leituras/exportacaocsv.h) reading the readings server instead of the local file:
// the same readings give the same bytes, whichever computer stored them. Blocking, on a
// connection of its own: run it off the window's thread (ExportacaoCsv). Core layer (QtCore +
// QtSql).

#include "leituras/exportacaocsv.h"
#include "servidor/configservidor.h"

// pedido.banco is not used: the readings come from config's server.
ResultadoExportacao exportaCsvServidor(const ConfigServidor &config, const PedidoExportacao &pedido,
                                       const std::function<void(int)> &progresso = {},
                                       const std::atomic_bool *cancelar = nullptr);
