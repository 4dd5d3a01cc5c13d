#pragma once
// A helper that checks as it goes returns from itself only, not from the test, when a check
// fails: QLM_VERIFICA runs it and ends the test there, so nothing goes on with what the helper
// did not prepare and the failure stands.

#include <QTest>

#define QLM_VERIFICA(chamada)                                                                                          \
    do {                                                                                                               \
        chamada;                                                                                                       \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)
