/* The measuring stick of the list benchmark: a plain streaming C reader of
 * MESSAGE.TXT that prints what `leavemsg-admin list` prints, by the same
 * field rules, through stdio's buffers, one record at a time.
 *
 *   list_reader [--json | --json-lines] < MESSAGE.TXT > out
 *
 * It keeps one record in fixed buffers and allocates nothing; the ids of
 * the JSON forms (the digest of the ten texts, and a count of identical
 * messages before) come from one fixed table of digests. Bytes outside
 * printable ASCII are printed as U+FFFD rather than as their code page 437
 * glyphs: the bench's file holds only what the desk writes (codes 32-126),
 * and there the output is byte for byte the same as the tool's, which the
 * bench checks. */
#define _GNU_SOURCE /* fwrite_unlocked, fputs_unlocked */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { FieldCount = 10, FieldCapacity = 1 << 16, EndOfData = -1 };
enum Form { ForAPerson, JsonArray, JsonLines };

static char fields[FieldCount][FieldCapacity];
static size_t lengths[FieldCount];
static unsigned char block[1 << 16];
static size_t block_at, block_length;
static int data_over;

/* Digests seen, each with how many times (low 16 bits), for the ids:
 * room for a million and a half distinct messages, more than the bench writes. */
enum { DigestSlots = 1 << 21 };
static uint64_t digest_slots[DigestSlots];

/* The next byte without taking it, or EndOfData at the end or at a code 26. */
static inline int peek(void) {
    if (block_at == block_length) {
        if (data_over) return EndOfData;
        block_length = fread(block, 1, sizeof block, stdin);
        block_at = 0;
        if (block_length == 0) {
            data_over = 1;
            return EndOfData;
        }
    }
    if (block[block_at] == 26) {
        data_over = 1;
        block_length = block_at;
        return EndOfData;
    }
    return block[block_at];
}

static inline int take(void) {
    int byte = peek();
    if (byte != EndOfData) block_at++;
    return byte;
}

static inline void keep(int field, int byte) {
    if (lengths[field] < FieldCapacity) fields[field][lengths[field]++] = (char)byte;
}

static void skip_blanks(void) {
    while (peek() == ' ') take();
}

static void take_line_end(void) {
    take();
    if (peek() == '\n') take();
}

/* 1 when a field was read, 0 when the data ended before it. */
static int read_field(int field) {
    lengths[field] = 0;
    skip_blanks();
    if (peek() == EndOfData) return 0;
    if (peek() == '"') {
        take();
        /* The text runs to the next quote: copied a block at a time. */
        while (peek() != EndOfData) {
            const unsigned char* from = block + block_at;
            size_t left = block_length - block_at;
            const unsigned char* quote = memchr(from, '"', left);
            const unsigned char* mark = memchr(from, 26, quote ? (size_t)(quote - from) : left);
            size_t run = mark ? (size_t)(mark - from) : quote ? (size_t)(quote - from) : left;
            if (memchr(from, 0, run) == NULL && lengths[field] + run <= FieldCapacity) {
                memcpy(fields[field] + lengths[field], from, run);
                lengths[field] += run;
            } else {
                for (size_t k = 0; k < run; k++) {
                    if (from[k] != 0) keep(field, from[k]);
                }
            }
            block_at += run;
            if (quote && !mark) {
                block_at++;
                break;
            }
        }
        skip_blanks();
        if (peek() == ',') {
            take();
        } else if (peek() == '\r') {
            take_line_end();
        }
        return 1;
    }
    for (;;) {
        int byte = peek();
        if (byte == EndOfData) break;
        if (byte == ',') {
            take();
            break;
        }
        if (byte == '\r') {
            take_line_end();
            break;
        }
        take();
        if (byte == '\n') {
            if (peek() == '\r') take();
        } else if (byte != 0) {
            keep(field, byte);
        }
    }
    size_t first = 0;
    while (first < lengths[field] && (fields[field][first] == ' ' || fields[field][first] == '\t')) first++;
    memmove(fields[field], fields[field] + first, lengths[field] - first);
    lengths[field] -= first;
    return 1;
}

/* The length of a field without its trailing blanks. */
static size_t trimmed(int field) {
    size_t length = lengths[field];
    while (length > 0 && fields[field][length - 1] == ' ') length--;
    return length;
}

static void put_text(int field, int json) {
    size_t length = trimmed(field);
    const char* text = fields[field];
    size_t start = 0;
    for (size_t k = 0; k < length; k++) {
        unsigned char byte = (unsigned char)text[k];
        int plain = byte >= 32 && byte <= 126 && !(json && (byte == '"' || byte == '\\'));
        if (plain) continue;
        fwrite_unlocked(text + start, 1, k - start, stdout);
        if (byte >= 32 && byte <= 126) {
            putchar_unlocked('\\');
            putchar_unlocked(byte);
        } else {
            fputs_unlocked("\xEF\xBF\xBD", stdout);
        }
        start = k + 1;
    }
    fwrite_unlocked(text + start, 1, length - start, stdout);
}

static void put_json_string(int field) {
    putchar_unlocked('"');
    put_text(field, 1);
    putchar_unlocked('"');
}

static void put_for_a_person(unsigned long number) {
    if (number > 1) putchar_unlocked('\n');
    printf("%lu. From ", number);
    if (trimmed(0) > 0) {
        put_text(0, 0);
    } else {
        fputs("(no name)", stdout);
    }
    fputs(" on ", stdout);
    put_text(1, 0);
    fputs(" at ", stdout);
    size_t time_length = trimmed(2);
    const char* time = fields[2];
    int four_digits = time_length == 4;
    for (size_t k = 0; k < time_length && four_digits; k++) four_digits = time[k] >= '0' && time[k] <= '9';
    if (four_digits) {
        printf("%c%c:%c%c", time[0], time[1], time[2], time[3]);
    } else {
        put_text(2, 0);
    }
    putchar_unlocked('\n');
    for (int line = 3; line < FieldCount; line++) {
        if (trimmed(line) == 0) continue;
        fputs("   ", stdout);
        put_text(line, 0);
        putchar_unlocked('\n');
    }
}

/* 64-bit FNV-1a over each text's length (8 bytes, low first) and its bytes,
 * folded to 48 bits: the id list gives a message. */
static uint64_t record_digest(void) {
    uint64_t digest = 14695981039346656037ull;
    for (int field = 0; field < FieldCount; field++) {
        uint64_t length = lengths[field];
        for (int i = 0; i < 8; i++, length >>= 8) {
            digest ^= length & 0xff;
            digest *= 1099511628211ull;
        }
        for (size_t k = 0; k < lengths[field]; k++) {
            digest ^= (unsigned char)fields[field][k];
            digest *= 1099511628211ull;
        }
    }
    return (digest ^ (digest >> 48)) & 0xFFFFFFFFFFFFull;
}

/* How many messages with this digest came before, this one counted in. */
static uint64_t identical_before(uint64_t digest) {
    size_t slot = (size_t)((digest * 0x9E3779B97F4A7C15ull) >> 20) & (DigestSlots - 1);
    for (;; slot = (slot + 1) & (DigestSlots - 1)) {
        uint64_t entry = digest_slots[slot];
        if (entry == 0) {
            digest_slots[slot] = (digest << 16) | 1;
            return 0;
        }
        if (entry >> 16 == digest) {
            digest_slots[slot] = entry + 1;
            return entry & 0xFFFF;
        }
    }
}

static void put_id(void) {
    uint64_t digest = record_digest();
    uint64_t before = identical_before(digest);
    printf("\"%012llx", (unsigned long long)digest);
    if (before > 0) printf(".%llu", (unsigned long long)(before + 1));
    putchar_unlocked('"');
}

static void put_json(unsigned long number) {
    printf("{\"number\":%lu,\"id\":", number);
    put_id();
    fputs(",\"sender\":", stdout);
    put_json_string(0);
    fputs(",\"date\":", stdout);
    put_json_string(1);
    fputs(",\"time\":", stdout);
    put_json_string(2);
    fputs(",\"lines\":[", stdout);
    for (int line = 3; line < FieldCount; line++) {
        if (line > 3) putchar_unlocked(',');
        put_json_string(line);
    }
    fputs("]}", stdout);
}

int main(int argc, char** argv) {
    enum Form form = ForAPerson;
    if (argc > 1 && strcmp(argv[1], "--json") == 0) form = JsonArray;
    if (argc > 1 && strcmp(argv[1], "--json-lines") == 0) form = JsonLines;
    if (form == JsonArray) putchar_unlocked('[');
    unsigned long count = 0;
    for (;;) {
        int whole = 1;
        for (int field = 0; field < FieldCount && whole; field++) whole = read_field(field);
        if (!whole) break;
        count++;
        if (form == ForAPerson) {
            put_for_a_person(count);
        } else if (form == JsonArray) {
            fputs(count > 1 ? ",\n  " : "\n  ", stdout);
            put_json(count);
        } else {
            put_json(count);
            putchar_unlocked('\n');
        }
    }
    if (form == ForAPerson && count == 0) fputs("No messages.\n", stdout);
    if (form == JsonArray) fputs(count > 0 ? "\n]\n" : "]\n", stdout);
    return fflush(stdout) == 0 ? 0 : 1;
}
