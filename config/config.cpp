#include "config/config.h"

namespace zuv {

const std::array<byte, 80> cfg = {0xFF, 0x01, 0x41, 0x50, 0x04, 0x02, 0x20, 0x01, 0x06, 0x00, 0x00,
                                  0x02, 0x3C, 0x00, 0x0F, 0x47, 0x50, 0x52, 0x4D, 0x43, 0x2F, 0x2F,
                                  0x4E, 0x4F, 0x43, 0x41, 0x4C, 0x4C, 0x00, 0x00, 0xFF};

void simply_parse(config* c) {
    const auto& m = c->cmsg;
    c->auto1 = m[img::kAuto];
    c->quiet1 = m[img::kQuiet];
    c->txsync = m[img::kTxsync];
    c->dtime0 = m[img::kPer];
    c->flag1 = m[img::kFlags];
    c->beacon = m[img::kBeacon];
    c->morse = m[img::kMorse];
    c->tele = m[img::kTele];
    c->posit = m[img::kPosit];
    c->txdp = m[img::kTxdp];
    c->symbol = static_cast<char>(m[img::kSymbol]);
    c->symtable = static_cast<char>(m[img::kSymtable]);
}

int16 settle_symbol_table(char& table) {
    SymbolTable kind = symbol_table_kind(table);
    if (kind == SymbolTable::kInvalid) {
        table = '/';
        kind = SymbolTable::kPrimary;
    }
    return static_cast<int16>(kind);
}

void load_default(config& c) {
    c.cmsg[0] = kMarker;
    std::size_t i = 1;
    while (i < cfg.size() && cfg[i] != kMarker) {
        c.cmsg[i] = cfg[i];
        ++i;
    }
    c.cmsg[i] = kMarker;
    simply_parse(&c);
}

}  // namespace zuv
