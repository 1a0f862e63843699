// a: read y, k and n from standard input and write every k·i − y with
// i ≥ 1 and y < k·i ≤ n, in increasing order, each followed by a space,
// or "-1" when there is none; then the line end.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <poll.h>
#include <unistd.h>

std::int64_t y, k, n;

namespace {

[[noreturn]] void fail(const char* message, const char* reason = nullptr) {
    std::cerr << "a: " << message;
    if (reason != nullptr) std::cerr << reason;
    std::cerr << '\n';
    std::exit(1);
}

// On a number outside the 64-bit range the stream stores the type's limit
// before it fails; reading into a temporary keeps such a value out.
bool read_value(std::int64_t& target) {
    std::int64_t value = 0;
    if (!(std::cin >> value)) return false;
    target = value;
    return true;
}

// Writes every byte or ends the run. SIGPIPE keeps its default, so a reader
// that has gone ends the run here at once instead of letting it go on.
void write_all(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size);
        if (written >= 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A descriptor left non-blocking by whoever opened it: wait.
            pollfd ready = {STDOUT_FILENO, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else if (errno != EINTR) {
            fail("write error: ", std::strerror(errno));
        }
    }
}

// The values of the output: first, first + step, … (count of them).
// Every one of them lies in 1 … 2^64 − 1.
struct Progression {
    std::uint64_t first;
    std::uint64_t step;
    std::uint64_t count;
};

// Needs 1 ≤ k ≤ n. Starts at the first multiple above y instead of
// walking up to it, so the time follows the output, not n / k.
Progression progression() {
    const auto step = static_cast<std::uint64_t>(k);
    // y ≥ k ≥ 1 makes y / k the floor, and y / k + 1 ≤ 2^63 fits unsigned.
    const std::uint64_t first_i = y < k ? 1 : static_cast<std::uint64_t>(y / k) + 1;
    const auto last_i = static_cast<std::uint64_t>(n / k);
    if (first_i > last_i) return {0, step, 0};
    // k·first_i ≤ n and n − y < 2^64, so the difference taken modulo 2^64
    // is the exact value.
    return {step * first_i - static_cast<std::uint64_t>(y), step, last_i - first_i + 1};
}

// ---- Output ---------------------------------------------------------------
//
// A value v is written as three groups, v = high·10^8 + mid·10^4 + low.
// Consecutive values differ by the step, so the groups are advanced with
// carries instead of dividing each value anew; low and mid come from a
// table of four-digit texts, and the text of high is kept and redone only
// when high changes, which for a step below 10^8 is at most once a value
// and mostly far less often.

constexpr std::uint32_t group = 10000;

struct DigitTable {
    // Four digits per entry, zero-padded; four spare bytes so that the
    // unpadded read of the last entry stays inside.
    char text[4 * group + 4];
};

constexpr DigitTable make_digit_table() {
    DigitTable table{};
    for (std::uint32_t i = 0; i < group; ++i) {
        table.text[4 * i + 0] = static_cast<char>('0' + i / 1000);
        table.text[4 * i + 1] = static_cast<char>('0' + i / 100 % 10);
        table.text[4 * i + 2] = static_cast<char>('0' + i / 10 % 10);
        table.text[4 * i + 3] = static_cast<char>('0' + i % 10);
    }
    return table;
}

constexpr DigitTable digits = make_digit_table();

inline unsigned digit_count(std::uint32_t i) {  // i < 10^4
    return 1 + (i >= 10) + (i >= 100) + (i >= 1000);
}

// Writes i < 10^4 with leading zeros (four bytes).
inline char* put_padded(char* out, std::uint32_t i) {
    std::memcpy(out, digits.text + 4 * i, 4);
    return out + 4;
}

// Writes i < 10^4 without leading zeros. Stores four bytes: the ones past
// the digits are overwritten by what follows.
inline char* put_unpadded(char* out, std::uint32_t i) {
    const unsigned length = digit_count(i);
    std::memcpy(out, digits.text + 4 * i + 4 - length, 4);
    return out + length;
}

// 256 KiB blocks: the writes into a pipe reached the reader's speed from
// this size on, and the buffer still stays in the core's second-level cache.
constexpr std::size_t block_size = std::size_t{1} << 18;
// A value writes at most 21 bytes and its stores reach at most 16 further.
constexpr std::size_t longest_value = 21;
constexpr std::size_t slack = 64;

alignas(64) char buffer[block_size + slack];
char* out = buffer;

// Sends out a full block and keeps the few bytes written past it.
void flush_full_block() {
    write_all(buffer, block_size);
    const std::size_t left = static_cast<std::size_t>(out - (buffer + block_size));
    std::memmove(buffer, buffer + block_size, left);
    out = buffer + left;
}

// How many values can be written before the next flush check.
std::uint64_t room(std::uint64_t remaining) {
    if (out >= buffer + block_size) flush_full_block();
    const std::uint64_t fit =
        static_cast<std::size_t>(buffer + block_size - out) / longest_value + 1;
    return fit < remaining ? fit : remaining;
}

// The kept text of a value's leading digits, right-aligned and ending at
// kept_end; 16 bytes past its start stay readable for the fixed-size copy.
char kept_text[48];
char* const kept_end = kept_text + 32;
char* kept_begin = kept_end;

void format_kept(std::uint64_t leading) {  // leading ≥ 1, below 10^16
    char* p = kept_end;
    while (leading >= group) {
        p -= 4;
        put_padded(p, static_cast<std::uint32_t>(leading % group));
        leading /= group;
    }
    // Written padded, so that no store reaches into the digits after it.
    const auto lead = static_cast<std::uint32_t>(leading);
    put_padded(p - 4, lead);
    kept_begin = p - digit_count(lead);
}

// Adds one to the kept text in place; a carry out of its first digit
// lengthens it by one.
void increment_kept() {
    char* p = kept_end;
    while (p > kept_begin && p[-1] == '9') *--p = '0';
    if (p > kept_begin) {
        ++p[-1];
    } else {
        *--kept_begin = '1';
    }
}

// Number of values of p[done …] below the bound, at most its count.
std::uint64_t count_below(const Progression& p, std::uint64_t done, std::uint64_t bound) {
    const std::uint64_t value = p.first + done * p.step;
    if (value >= bound) return 0;
    const std::uint64_t below = (bound - value - 1) / p.step + 1;
    const std::uint64_t remaining = p.count - done;
    return below < remaining ? below : remaining;
}

// Values below 10^4: one group, no leading zeros.
void write_small(const Progression& p, std::uint64_t done, std::uint64_t count) {
    auto value = static_cast<std::uint32_t>(p.first + done * p.step);
    // Truncated: wrong only after the last value, which is never written.
    const auto step = static_cast<std::uint32_t>(p.step);
    while (count > 0) {
        std::uint64_t run = room(count);
        count -= run;
        for (; run > 0; --run) {
            out = put_unpadded(out, value);
            *out++ = ' ';
            value += step;
        }
    }
}

// A step below 10^4, values from 10^4 up: all digits but the last four are
// kept as text, which changes only when low wraps.
void write_by_prefix(const Progression& p, std::uint64_t done, std::uint64_t count) {
    const std::uint64_t value = p.first + done * p.step;
    auto low = static_cast<std::uint32_t>(value % group);
    const auto step = static_cast<std::uint32_t>(p.step);
    format_kept(value / group);
    auto kept_length = static_cast<std::size_t>(kept_end - kept_begin);
    while (count > 0) {
        std::uint64_t run = room(count);
        count -= run;
        for (; run > 0; --run) {
            std::memcpy(out, kept_begin, 16);
            out += kept_length;
            out = put_padded(out, low);
            *out++ = ' ';
            low += step;
            if (low >= group) {
                low -= group;
                increment_kept();
                kept_length = static_cast<std::size_t>(kept_end - kept_begin);
            }
        }
    }
}

// A step of 10^4 or more, values from 10^4 to below 10^8: mid without leading zeros, low padded.
void write_medium(const Progression& p, std::uint64_t done, std::uint64_t count) {
    const std::uint64_t value = p.first + done * p.step;
    auto mid = static_cast<std::uint32_t>(value / group);
    auto low = static_cast<std::uint32_t>(value % group);
    // Only used while values stay below 10^8; the last advance may leave
    // mid out of range, and it is not written then.
    const auto step_mid = static_cast<std::uint32_t>(p.step / group % group);
    const auto step_low = static_cast<std::uint32_t>(p.step % group);
    while (count > 0) {
        std::uint64_t run = room(count);
        count -= run;
        for (; run > 0; --run) {
            out = put_unpadded(out, mid);
            out = put_padded(out, low);
            *out++ = ' ';
            low += step_low;
            const bool carry = low >= group;
            if (carry) low -= group;
            mid += step_mid + carry;
        }
    }
}

// A step of 10^4 or more, values from 10^8 up: the kept text of high, then mid and low padded.
void write_large(const Progression& p, std::uint64_t done, std::uint64_t count) {
    const std::uint64_t value = p.first + done * p.step;
    std::uint64_t high = value / (std::uint64_t{group} * group);
    auto mid = static_cast<std::uint32_t>(value / group % group);
    auto low = static_cast<std::uint32_t>(value % group);
    const std::uint64_t step_high = p.step / (std::uint64_t{group} * group);
    const auto step_mid = static_cast<std::uint32_t>(p.step / group % group);
    const auto step_low = static_cast<std::uint32_t>(p.step % group);
    format_kept(high);
    while (count > 0) {
        std::uint64_t run = room(count);
        count -= run;
        for (; run > 0; --run) {
            const auto high_length = static_cast<std::size_t>(kept_end - kept_begin);
            std::memcpy(out, kept_begin, 16);
            out += high_length;
            out = put_padded(out, mid);
            out = put_padded(out, low);
            *out++ = ' ';
            low += step_low;
            bool carry = low >= group;
            if (carry) low -= group;
            mid += step_mid + carry;
            carry = mid >= group;
            if (carry) mid -= group;
            if (step_high != 0) {
                // The sum may wrap after the last value only; never written.
                high += step_high + carry;
                format_kept(high);
            } else if (carry) {
                ++high;
                increment_kept();
            }
        }
    }
}

void write_values(const Progression& p) {
    std::uint64_t done = 0;
    const std::uint64_t small = count_below(p, done, group);
    write_small(p, done, small);
    done += small;
    if (p.step < group) {
        write_by_prefix(p, done, p.count - done);
        return;
    }
    const std::uint64_t medium = count_below(p, done, std::uint64_t{group} * group);
    write_medium(p, done, medium);
    done += medium;
    write_large(p, done, p.count - done);
}

// Ends the line and sends what is left.
void finish_output() {
    *out++ = '\n';
    write_all(buffer, static_cast<std::size_t>(out - buffer));
    out = buffer;
    // Some file systems report a lost write only when the file is closed.
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR) fail("write error: ", std::strerror(errno));
}

}  // namespace

void solve() {
    if (!read_value(y) || !read_value(k)) fail("expected three integers: y k n");
    // An unreadable n stays 0, and the answer is then "-1" for any k ≥ 1.
    read_value(n);
    // With k > n there is no multiple to visit, whatever the sign of k.
    if (k <= n && k < 1) fail("the step k must be at least 1");
    const Progression p = k > n ? Progression{0, 0, 0} : progression();
    if (p.count == 0) {
        std::memcpy(out, "-1", 2);
        out += 2;
    } else {
        write_values(p);
    }
    finish_output();
}

int main() {
    solve();
    return 0;
}
