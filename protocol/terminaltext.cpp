/*
 * Turns received bytes into view text and keeps that text as a deque of byte lines with absolute
 * numbering. converteBytes carries m_crPendente across calls, so a CR that ends one read swallows
 * the LF that starts the next. Every LinhasTerminal edit goes through insere and remove, which
 * keep m_bytes equal to the sum of the line lengths. aplicaLimites then drops lines from the front
 * and advances m_primeira, so positions held elsewhere keep naming the same lines.
 */
#include "protocol/terminaltext.h"

#include "store/cp1252.h"

#include <vector>

QString TextoTerminal::converte(QByteArrayView bytes, int colunaAtual)
{
    return Cp1252::decode(converteBytes(bytes, colunaAtual));
}

QByteArray TextoTerminal::converteBytes(QByteArrayView bytes, int colunaAtual)
{
    QByteArray saida;
    saida.reserve(bytes.size() + bytes.size() / kLinhaMaxima + 1);
    int coluna = colunaAtual;
    const char *p = bytes.data();
    const char *const fim = p + bytes.size();
    while (p < fim) {
        const char c = *p;
        // The LF that completes a CR LF pair, even one split across reads, adds no second line
        // break.
        if (c == '\n' && m_crPendente) {
            m_crPendente = false;
            ++p;
            continue;
        }
        if (c == '\r' || c == '\n') {
            m_crPendente = c == '\r';
            saida.append('\n');
            coluna = 0;
            ++p;
            continue;
        }
        m_crPendente = false;
        // Example: with colunaAtual 1020 and kLinhaMaxima 1024, four characters are copied, then
        // the fifth forces a break and the column restarts at 0.
        if (coluna >= kLinhaMaxima) {
            saida.append('\n');
            coluna = 0;
        }
        // A run of ordinary characters goes in one copy.
        const char *q = p;
        // The run stops at a line end or at the column limit, whichever comes first, so the check
        // above handles the next break.
        const char *const limite = p + std::min<qsizetype>(fim - p, kLinhaMaxima - coluna);
        while (q < limite && *q != '\r' && *q != '\n')
            ++q;
        saida.append(p, q - p);
        coluna += int(q - p);
        p = q;
    }
    return saida;
}

LinhasTerminal::LinhasTerminal(int linhasMaximas, qsizetype bytesMaximos)
    : m_linhasMaximas(std::max(1, linhasMaximas)), m_bytesMaximos(bytesMaximos)
{
    m_linhas.emplace_back();
}

QByteArrayView LinhasTerminal::linha(qint64 n) const
{
    if (n < m_primeira || n > ultima())
        return {};
    return m_linhas[std::size_t(n - m_primeira)];
}

PosTerminal LinhasTerminal::limita(PosTerminal pos) const
{
    if (pos.linha < m_primeira)
        return inicio(); // a line that went
    if (pos.linha > ultima())
        return fim();
    pos.coluna = std::clamp(pos.coluna, 0, int(linha(pos.linha).size()));
    return pos;
}

void LinhasTerminal::move(PosTerminal pos, bool manterAncora)
{
    m_cursor = limita(pos);
    if (!manterAncora)
        m_ancora = m_cursor;
}

void LinhasTerminal::selecionaTudo()
{
    m_ancora = inicio();
    m_cursor = fim();
}

void LinhasTerminal::insereRecebido(QByteArrayView texto)
{
    // Inserting at fimSelecao leaves the selected text in place; caret and anchor both move behind
    // the insertion, which clears the selection.
    m_cursor = m_ancora = insere(fimSelecao(), texto);
    aplicaLimites();
}

void LinhasTerminal::digita(QByteArrayView texto)
{
    const PosTerminal em = inicioSelecao();
    remove(em, fimSelecao());
    m_cursor = m_ancora = insere(em, texto);
    aplicaLimites();
}

void LinhasTerminal::apaga(bool antes)
{
    PosTerminal de = inicioSelecao();
    PosTerminal ate = fimSelecao();
    // With no selection, Backspace at column 0 widens the range back to the previous line's end
    // and Delete at a line's end widens it to the next line's start, so remove joins the two
    // lines; at the very start or end of the text the range stays empty and nothing goes.
    if (de == ate) {
        if (antes) {
            if (de.coluna > 0)
                --de.coluna;
            else if (de.linha > m_primeira)
                de = {de.linha - 1, int(linha(de.linha - 1).size())};
        } else {
            if (ate.coluna < linha(ate.linha).size())
                ++ate.coluna;
            else if (ate.linha < ultima())
                ate = {ate.linha + 1, 0};
        }
    }
    remove(de, ate);
    m_cursor = m_ancora = de;
}

void LinhasTerminal::limpa()
{
    m_linhas.clear();
    m_linhas.emplace_back();
    m_bytes = 0;
    m_cursor = m_ancora = inicio();
}

void LinhasTerminal::defineTexto(QByteArrayView texto)
{
    // Limits are applied before the caret is set, so a text larger than the ring keeps only its
    // newest lines and the caret lands on the first line kept.
    limpa();
    insere(inicio(), texto);
    aplicaLimites();
    m_cursor = m_ancora = inicio();
}

PosTerminal LinhasTerminal::insere(PosTerminal em, QByteArrayView texto)
{
    em = limita(em);
    QByteArray &atual = linhaRef(em.linha);
    const char *p = texto.data();
    const char *const fimTexto = p + texto.size();
    const char *quebra = std::find(p, fimTexto, '\n');
    if (quebra == fimTexto) {
        atual.insert(em.coluna, texto);
        m_bytes += texto.size();
        return {em.linha, em.coluna + int(texto.size())};
    }
    // Several lines: the caret's line ends with the first piece, what followed the insertion
    // point goes behind the last one.
    QByteArray cauda;
    if (em.coluna < atual.size()) {
        cauda = atual.sliced(em.coluna);
        atual.truncate(em.coluna);
    }
    atual.append(p, quebra - p);
    if (atual.capacity() - atual.size() > 32)
        atual.squeeze(); // finished: it keeps no room to grow
    // The tail moved out of this line is subtracted here and counted again once it is appended to
    // the last new line, keeping m_bytes equal to all line lengths.
    m_bytes += (quebra - p) - cauda.size();
    p = quebra + 1;
    std::vector<QByteArray> novas;
    for (;;) {
        quebra = std::find(p, fimTexto, '\n');
        novas.emplace_back(p, quebra - p);
        m_bytes += quebra - p;
        if (quebra == fimTexto)
            break;
        p = quebra + 1;
    }
    const PosTerminal ate{em.linha + qint64(novas.size()), int(novas.back().size())};
    novas.back().append(cauda);
    m_bytes += cauda.size();
    const auto onde = m_linhas.begin() + std::ptrdiff_t(em.linha - m_primeira + 1);
    if (onde == m_linhas.end()) {
        for (QByteArray &nova : novas)
            m_linhas.push_back(std::move(nova));
    } else {
        m_linhas.insert(onde, std::make_move_iterator(novas.begin()), std::make_move_iterator(novas.end()));
    }
    return ate;
}

void LinhasTerminal::remove(PosTerminal de, PosTerminal ate)
{
    de = limita(de);
    ate = limita(ate);
    if (ate <= de)
        return;
    QByteArray &primeiraLinha = linhaRef(de.linha);
    if (de.linha == ate.linha) {
        primeiraLinha.remove(de.coluna, ate.coluna - de.coluna);
        m_bytes -= ate.coluna - de.coluna;
        return;
    }
    const QByteArray &ultimaLinha = linhaRef(ate.linha);
    // Subtracted: the first line from de.coluna on, then every whole line after it up to and
    // including the last one; the kept part of the last line is added back because it now sits in
    // the first line.
    m_bytes -= primeiraLinha.size() - de.coluna;
    primeiraLinha.truncate(de.coluna);
    primeiraLinha.append(QByteArrayView(ultimaLinha).sliced(ate.coluna));
    const auto a = m_linhas.begin() + std::ptrdiff_t(de.linha - m_primeira + 1);
    const auto b = m_linhas.begin() + std::ptrdiff_t(ate.linha - m_primeira + 1);
    for (auto i = a; i != b; ++i)
        m_bytes -= i->size();
    m_bytes += ultimaLinha.size() - ate.coluna; // counted again in the first line
    m_linhas.erase(a, b);
}

void LinhasTerminal::aplicaLimites()
{
    // At least one line is always kept, even when it alone exceeds the byte limit, so ultima() and
    // fim() stay valid.
    while (m_linhas.size() > 1 && (m_linhas.size() > std::size_t(m_linhasMaximas) || m_bytes > m_bytesMaximos)) {
        m_bytes -= m_linhas.front().size();
        m_linhas.pop_front();
        ++m_primeira;
    }
    // A caret or an anchor on a line that went stays at the start of the text.
    if (m_cursor.linha < m_primeira)
        m_cursor = inicio();
    if (m_ancora.linha < m_primeira)
        m_ancora = inicio();
}

QString LinhasTerminal::texto(qint64 n) const
{
    return Cp1252::decode(linha(n));
}

QString LinhasTerminal::texto(PosTerminal de, PosTerminal ate) const
{
    de = limita(de);
    ate = limita(ate);
    if (ate <= de)
        return {};
    if (de.linha == ate.linha)
        return Cp1252::decode(linha(de.linha).sliced(de.coluna, ate.coluna - de.coluna));
    // Each line is counted with one extra byte for its separator, an upper bound for the reserve.
    qsizetype total = 0;
    for (qint64 n = de.linha; n <= ate.linha; ++n)
        total += linha(n).size() + 1;
    QByteArray bytes;
    bytes.reserve(total);
    bytes.append(linha(de.linha).sliced(de.coluna));
    for (qint64 n = de.linha + 1; n < ate.linha; ++n) {
        bytes.append('\n');
        bytes.append(linha(n));
    }
    bytes.append('\n');
    bytes.append(linha(ate.linha).first(ate.coluna));
    return Cp1252::decode(bytes);
}

qint64 LinhasTerminal::deslocamento(PosTerminal pos) const
{
    pos = limita(pos);
    qint64 total = pos.coluna;
    // One character is counted per line end, matching texto(); the loop walks every held line
    // before pos.
    for (qint64 n = m_primeira; n < pos.linha; ++n)
        total += linha(n).size() + 1;
    return total;
}

PosTerminal LinhasTerminal::posicao(qint64 deslocamento) const
{
    qint64 resta = std::max<qint64>(0, deslocamento);
    // An offset equal to a line's length lands at its end, before the line break; an offset past
    // the end of the text is clamped to fim().
    for (qint64 n = m_primeira; n < ultima(); ++n) {
        const qint64 tamanho = linha(n).size();
        if (resta <= tamanho)
            return {n, int(resta)};
        resta -= tamanho + 1;
    }
    return limita({ultima(), int(std::min<qint64>(resta, linha(ultima()).size()))});
}
