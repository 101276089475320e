// xml_bench: the XML engine against pugixml on the same generated inputs; prints times, ratios and memory.
// Not a test: see README.md ("XML engine: fuzzing and benchmark") for how to build and run it. Every measurement
// runs in a fresh child process; times are best and median of the repeats.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <pugixml.hpp>
#include <random>
#include <string>
#include <vector>

#include "records/xml/XmlDocument.h"
#include "records/xml/XmlText.h"

// ---- Heap accounting: every allocation of both engines goes through these counters. ----
namespace {
// Bytes held right now by counted blocks. Each block counts at its malloc_usable_size, which is
// what the allocator handed out and may exceed the request. g_peak is the highest value g_live has
// reached since the last reset.
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

// A zero-size request still allocates one byte, so it returns a real block. The block's usable
// size is added to g_live. The loop then raises g_peak: compare_exchange_weak reloads peak when it
// fails, so the loop ends once the store succeeds or another thread has already stored a value of
// at least now.
void* CountedMalloc(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (p) {
        const long long now = g_live += (long long)malloc_usable_size(p);
        long long peak = g_peak.load();
        while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}
// Subtracts the same usable size that CountedMalloc added, read back from the block, so a matched
// allocate and free leave g_live unchanged; null is ignored.
void CountedFree(void* p) {
    if (p) {
        g_live -= (long long)malloc_usable_size(p);
        std::free(p);
    }
}
}  // namespace

// Replaces the global throwing new, so the containers and the XML engine's own objects are
// counted. A failed allocation throws bad_alloc.
void* operator new(size_t size) {
    if (void* p = CountedMalloc(size))
        return p;
    throw std::bad_alloc();
}
// Delegates to the scalar form, so arrays share the same accounting and the same bad_alloc on
// failure.
void* operator new[](size_t size) {
    return operator new(size);
}
// The nothrow forms return null on failure instead of throwing.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return CountedMalloc(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return CountedMalloc(size);
}
// Every delete form, sized or not, goes to CountedFree. The size argument is not needed because
// the usable size is read from the block itself.
void operator delete(void* p) noexcept {
    CountedFree(p);
}
void operator delete[](void* p) noexcept {
    CountedFree(p);
}
void operator delete(void* p, size_t) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, size_t) noexcept {
    CountedFree(p);
}

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Repeat times of one measurement. Best and Median need at least one run, which main ensures by
// clamping repeats to 1 or more. With an even count, Median takes the upper middle: four sorted
// runs give index 2.
struct Timing {
    std::vector<double> runs;
    double Best() const { return *std::min_element(runs.begin(), runs.end()); }
    double Median() const {
        std::vector<double> s = runs;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

// About 50 MiB of record list: the program's own layout, about 1.46 million ITEMs.
std::string MakeRecordList(size_t minBytes) {
    // Each ITEM adds 36 characters, so 50 MiB gives about 1.46 million items. The values cycle
    // through 1000 steps: i = 0 gives "100.0", i = 999 gives "199.9", and i = 1000 gives "100.0"
    // again.
    std::string out = "<RECORDLIST>";
    out.reserve(minBytes + 64);
    char value[32];
    // The loop stops after the item that brings the size to minBytes or past it. The text
    // therefore ends at most one item plus the closing tag beyond minBytes, which the extra 64
    // reserved bytes cover.
    for (unsigned i = 0; out.size() < minBytes; ++i) {
        std::snprintf(value, sizeof(value), "%.1f", 100.0 + (i % 1000) / 10.0);
        out += "\n<ITEM>\r\n<BCLK>";
        out += value;
        out += "</BCLK>\r\n</ITEM>";
    }
    out += "</RECORDLIST>\r\n";
    return out;
}

// About 50 MiB of text-heavy document: nesting, attributes, paragraphs with entities, comments and CDATA.
std::string MakeTextDocument(size_t minBytes) {
    // The words mix plain ASCII, non-ASCII byte sequences and entity references, so paragraphs
    // exercise the decoder and entity handling as well as plain text.
    static const char* kWords[] = {"the",
                                   "clock",
                                   "base",
                                   "frequency",
                                   "voltage",
                                   "memory",
                                   "processor",
                                   "fan",
                                   "temperature",
                                   "record",
                                   "value",
                                   "stable",
                                   "system",
                                   "board",
                                   "generator",
                                   "and",
                                   "of",
                                   "to",
                                   "in",
                                   "with",
                                   "caf\xC3\xA9",
                                   "na\xC3\xAFve",
                                   "\xE4\xB8\xAD\xE6\x96\x87",
                                   "r\xC3\xA9sum\xC3\xA9",
                                   "&amp;",
                                   "&lt;tag&gt;",
                                   "&#233;",
                                   "&quot;quoted&quot;"};
    // The fixed seed makes the document the same in every run, so each engine parses identical
    // input.
    std::mt19937 random(42);
    auto word = [&]() { return kWords[random() % (sizeof(kWords) / sizeof(kWords[0]))]; };
    auto sentence = [&](std::string& out, int words) {
        for (int i = 0; i < words; ++i) {
            if (i)
                out += ' ';
            out += word();
        }
    };
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<library>\n";
    out.reserve(minBytes + 4096);
    // Each book holds a title, a comment and four chapters. Each chapter holds three paragraphs, a
    // CDATA block and a note. year cycles from 1950 to 2019. The last book may run past minBytes,
    // which the extra 4096 reserved bytes absorb.
    for (unsigned book = 0; out.size() < minBytes; ++book) {
        out += "  <book id=\"b" + std::to_string(book) + "\" lang=\"en\" year=\"" + std::to_string(1950 + book % 70) +
               "\">\n    <title>";
        sentence(out, 4);
        out += "</title>\n    <!-- book " + std::to_string(book) + ": generated text -->\n";
        for (int chapter = 0; chapter < 4; ++chapter) {
            out += "    <chapter n=\"" + std::to_string(chapter) + "\" title=\"";
            sentence(out, 3);
            out += "\">\n";
            for (int p = 0; p < 3; ++p) {
                out += "      <p class=\"body\">";
                // random() % 80 is 0 to 79, so a paragraph has 60 to 139 words.
                sentence(out, 60 + int(random() % 80));
                out += "</p>\n";
            }
            // The CDATA body contains a literal "<", so the plain "<" scans count one more per
            // chapter than there are tags.
            out += "      <code><![CDATA[if (a < b && c > d) { set(\"x\", 1); }]]></code>\n";
            out += "      <note type=\"aside\"><em>";
            sentence(out, 5);
            out += "</em> ";
            sentence(out, 12);
            out += "</note>\n    </chapter>\n";
        }
        out += "  </book>\n";
    }
    out += "</library>\n";
    return out;
}

// Decodes once, outside any timed region, for the measurements that start from UTF-16.
std::u16string ToUtf16(const std::string& bytes) {
    std::u16string text;
    xmltext::DecodeUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text);
    return text;
}

// Sample crosses the pipe as raw bytes, so it must keep only plain numeric fields.
struct Sample {
    double seconds = 0;
    long long peak = 0;    // heap bytes above the start, at the highest point
    long long live = 0;    // heap bytes above the start, when done
    size_t count = 0;      // elements indexed, or "<" found
    size_t accounted = 0;  // text and index capacity as the engine counts them
};

// Runs one measurement in a child process with a fresh heap, so that no engine finds memory that an earlier run
// left mapped: every run pays for the fresh pages it touches, as a program loading a file once does.
template <typename Work>
Sample Fresh(Work work) {
    // If the pipe cannot be made, the result is an all-zero Sample.
    int fds[2];
    if (pipe(fds) != 0)
        return Sample();
    const pid_t child = fork();
    // The forked child works on its own copy of the parent's memory, so the lambdas' references to
    // input and text stay valid there.
    if (child == 0) {
        close(fds[0]);
        // Resetting the peak to the current live count makes the peak reflect only this work. The
        // base is then subtracted from peak and live, while seconds and count pass through
        // unchanged.
        g_peak = g_live.load();
        const long long base = g_live.load();
        Sample s = work();
        s.peak -= base;
        s.live -= base;
        const ssize_t written = write(fds[1], &s, sizeof(s));
        // _exit skips destructors and exit handlers in the child. The exit status tells whether
        // the whole Sample was written.
        _exit(written == sizeof(s) ? 0 : 1);
    }
    close(fds[1]);
    Sample s;
    // After a short read, s stays all zero, and that zero still goes into the timings.
    if (read(fds[0], &s, sizeof(s)) != sizeof(s))
        std::printf("measurement failed\n");
    close(fds[0]);
    // Reaps the child so that repeated measurements do not leave zombie processes behind.
    waitpid(child, nullptr, 0);
    return s;
}

// Each repeat runs seven measurements, each in its own child process. The "<" count, element count
// and memory figures come from the last repeat only.
void Run(const char* title, const std::string& input, int repeats) {
    const std::u16string text = ToUtf16(input);
    const double mib = double(input.size()) / (1 << 20);
    std::printf("\n== %s: %.1f MiB UTF-8 (%zu bytes), %zu UTF-16 code units\n", title, mib, input.size(), text.size());

    Timing floor, simd, index, indexCopy, utf8, pugi, pugiInplace;
    Sample ours, theirs;
    size_t lt = 0, elements = 0;
    long long accounted = 0;
    for (int r = 0; r < repeats; ++r) {
        Sample s = Fresh([&] {
            // The floor: one plain pass over the UTF-16 text looking at every unit for "<".
            Sample out;
            const auto t0 = Clock::now();
            size_t count = 0;
            for (char16_t c : text)
                count += c == u'<';
            out.seconds = Seconds(t0, Clock::now());
            out.count = count;
            return out;
        });
        floor.runs.push_back(s.seconds);
        lt = s.count;
        s = Fresh([&] {
            // The engine's own vector search, hopping from "<" to "<".
            Sample out;
            const auto t0 = Clock::now();
            size_t count = 0;
            const char16_t* end = text.data() + text.size();
            for (const char16_t* p = xmltext::FindChar(text.data(), end, u'<'); p < end;
                 p = xmltext::FindChar(p + 1, end, u'<'))
                ++count;
            out.seconds = Seconds(t0, Clock::now());
            out.count = count;
            return out;
        });
        simd.runs.push_back(s.seconds);
        s = Fresh([&] {
            Sample out;
            // The copy is made before t0, so the timed part is only handing the text over by move
            // and indexing it.
            std::u16string copy = text;
            XmlDocument doc;
            const auto t0 = Clock::now();
            doc.SetDocText(std::move(copy));
            out.seconds = Seconds(t0, Clock::now());
            out.count = doc.GetElementCount();
            // Read while doc is still alive, so the figure includes the text the document now
            // holds as well as its index.
            out.live = g_live.load();
            out.accounted = doc.GetMemoryBytes();
            return out;
        });
        index.runs.push_back(s.seconds);
        elements = s.count;
        ours.live = s.live;
        accounted = s.accounted;
        s = Fresh([&] {
            Sample out;
            XmlDocument doc;
            const auto t0 = Clock::now();
            // Passing a view instead of a moved string puts any copy of the text that the document
            // needs inside the timed region.
            doc.SetDocText(std::u16string_view(text));
            out.seconds = Seconds(t0, Clock::now());
            return out;
        });
        indexCopy.runs.push_back(s.seconds);
        s = Fresh([&] {
            Sample out;
            XmlDocument doc;
            const auto t0 = Clock::now();
            std::u16string decoded;
            // Times decoding and indexing together. The peak is taken while both the decoded text
            // and the index exist.
            xmltext::DecodeUtf8(reinterpret_cast<const uint8_t*>(input.data()), input.size(), decoded);
            doc.SetDocText(std::move(decoded));
            out.seconds = Seconds(t0, Clock::now());
            out.peak = g_peak.load();
            return out;
        });
        utf8.runs.push_back(s.seconds);
        ours.peak = s.peak;
        s = Fresh([&] {
            Sample out;
            pugi::xml_document doc;
            const auto t0 = Clock::now();
            // load_buffer leaves input untouched. pugixml allocations reach the counters through
            // the functions set in main.
            const pugi::xml_parse_result result =
                doc.load_buffer(input.data(), input.size(), pugi::parse_default, pugi::encoding_utf8);
            out.seconds = Seconds(t0, Clock::now());
            // A failed parse is reported, but its time is still recorded.
            if (!result)
                std::printf("pugixml: %s\n", result.description());
            out.peak = g_peak.load();
            out.live = g_live.load();
            return out;
        });
        pugi.runs.push_back(s.seconds);
        theirs = s;
        s = Fresh([&] {
            Sample out;
            // load_buffer_inplace parses inside the buffer it is given, so a private copy is made
            // before t0 and the copy is not timed.
            std::string copy = input;
            pugi::xml_document doc;
            const auto t0 = Clock::now();
            doc.load_buffer_inplace(&copy[0], copy.size(), pugi::parse_default, pugi::encoding_utf8);
            out.seconds = Seconds(t0, Clock::now());
            return out;
        });
        pugiInplace.runs.push_back(s.seconds);
    }
    // Ratios compare best times: a best of 40 ms against a pugixml best of 80 ms prints 0.50x.
    const double p = pugi.Best();
    auto line = [&](const char* name, const Timing& t) {
        std::printf("  %-46s best %7.1f ms  median %7.1f ms  %5.2fx pugixml  %5.2fx plain scan  %5.2fx vector scan\n",
                    name, t.Best() * 1e3, t.Median() * 1e3, t.Best() / p, t.Best() / floor.Best(),
                    t.Best() / simd.Best());
    };
    std::printf("  %zu \"<\" in the text, %zu elements indexed\n", lt, elements);
    line("floor: plain scan of the UTF-16 text for \"<\"", floor);
    line("floor: vector scan from \"<\" to \"<\"", simd);
    line("index from UTF-16 text (text moved in)", index);
    line("index from UTF-16 text (text copied in)", indexCopy);
    line("UTF-8 -> UTF-16 conversion + index", utf8);
    line("pugixml load_buffer (copies the buffer)", pugi);
    line("pugixml load_buffer_inplace", pugiInplace);
    // Memory ratios divide by the UTF-8 input size: 150 MiB live for a 50 MiB input prints 3.00x.
    // "By capacity" uses the figure from GetMemoryBytes instead of the heap counter.
    std::printf(
        "  memory: text + index %.1f MiB = %.2fx input (heap; %.2fx by capacity); peak heap while converting and "
        "indexing %.2fx\n",
        ours.live / 1048576.0, double(ours.live) / input.size(), double(accounted) / input.size(),
        double(ours.peak) / input.size());
    std::printf("          pugixml document %.1f MiB = %.2fx input; peak heap while parsing %.2fx\n",
                theirs.live / 1048576.0, double(theirs.live) / input.size(), double(theirs.peak) / input.size());
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for a non-numeric argument, which the clamp raises to 1, so Timing always has
    // at least one run.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Routes pugixml's allocations to the same counters as operator new, so the memory figures of
    // both engines are comparable.
    pugi::set_memory_management_functions(CountedMalloc, CountedFree);
    const size_t size = 50u << 20;
    // The version label prints only when the compiled header's PUGIXML_VERSION equals 1130;
    // otherwise it is empty.
    std::printf("XML engine vs pugixml %s, %d runs each (best and median)\n", PUGIXML_VERSION == 1130 ? "1.13" : "",
                repeats);
    Run("record list", MakeRecordList(size), repeats);
    Run("text-heavy document", MakeTextDocument(size), repeats);
    return 0;
}
