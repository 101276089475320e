// xml_fuzz: libFuzzer target of the XML engine. Parses arbitrary bytes as UTF-8 or UTF-16 text and as a file,
// walks every element, then applies edits taken from the input, checking the index after each one.
//
// Input: byte 0 = mode (bit 0: UTF-16 text, bit 1: ignore case, bit 2: also decode as a file), bytes 1-2 = the
// length L of the edit script at the end (little endian), then the document, then L bytes of edits.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/xml/XmlDocument.h"
#include "records/xml/XmlEncoding.h"
#include "records/xml/XmlText.h"

namespace {

// Aborting makes libFuzzer record the current input as a crashing case.
void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s: %s\n", what, detail.c_str());
    std::abort();
}

// CheckIndex returns an empty string when the index is consistent; anything else names the
// problem. The result report is also held to at most 4000 characters.
void Check(const XmlDocument& doc, const char* after) {
    const std::string problem = doc.CheckIndex();
    if (!problem.empty())
        Fail(after, problem);
    if (doc.GetResultReport().size() > 4000)
        Fail(after, "result report grew past its cap");
}

// Every element in document order with its extent, tag lengths, level and end-tag flag.
std::string Shape(const XmlDocument& doc) {
    // Walks the tree depth first with an explicit stack, so deep nesting cannot overflow the call
    // stack. Only the level bits and the no-end-tag flag are kept, so other flag bits do not
    // affect comparisons.
    std::string out;
    std::vector<uint32_t> pending;
    const XmlIndexEntry* root = doc.GetEntry(0);
    if (!root)
        return out;
    std::vector<uint32_t> children;
    auto push = [&](uint32_t first) {
        children.clear();
        // A nextSibling of 0 ends the chain. Entry 0 is the root, so it can never be anyone's
        // sibling.
        for (uint32_t c = first; c; c = doc.GetEntry(c)->nextSibling)
            children.push_back(c);
        // Pushing the children in reverse puts the first child on top, so it is printed first and
        // the output follows document order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    };
    push(root->firstChild);
    while (!pending.empty()) {
        const XmlIndexEntry& e = *doc.GetEntry(pending.back());
        pending.pop_back();
        out += std::to_string(e.start) + "+" + std::to_string(e.length) + "/" + std::to_string(e.tagLengths) + "/" +
               std::to_string(e.levelAndFlags & (kLevelMask | kEntryNoEndTag)) + " ";
        push(e.firstChild);
    }
    return out;
}

// Visits every element with NextElement, EnterElement and LeaveElement; the count must match the index.
void WalkAll(XmlDocument& doc) {
    // Re-setting the document's own text re-parses it and starts the walk from the top.
    doc.SetDocText(doc.GetDocText());
    uint32_t visited = 0;
    // NextElement steps to the next element at the current level and EnterElement descends into
    // it. When a level is used up, LeaveElement climbs one level, and its failure at the top ends
    // the walk. Each element is counted exactly once.
    for (;;) {
        if (doc.NextElement()) {
            ++visited;
            doc.GetTagName();
            doc.GetElementData();
            doc.EnterElement();
        } else if (!doc.LeaveElement()) {
            break;
        }
    }
    if (visited != doc.GetElementCount())
        Fail("walk", std::to_string(visited) + " of " + std::to_string(doc.GetElementCount()) + " elements visited");
    Check(doc, "walk");
}

// Reads the edit bytes in order. Past the end, Byte returns 0, so a short or empty script still
// yields valid arguments and never reads out of bounds.
class Script {
  public:
    Script(const uint8_t* data, size_t size) : p(data), end(data + size) {}
    bool More() const { return p < end; }
    uint8_t Byte() { return p < end ? *p++ : 0; }
    std::u16string Text() {
        static const char16_t kPieces[][8] = {u"a",    u"ITEM", u"<", u">", u"&",  u"]]>",    u"-->",   u"?>",   u" ",
                                              u"\r\n", u"/",    u"=", u"'", u"\"", u"\u00e9", u"&amp;", u"BCLK", u"x"};
        std::u16string out;
        // Zero to four pieces, so the text may be empty; the pieces include markup delimiters that
        // can break the structure.
        const int n = Byte() % 5;
        for (int i = 0; i < n; ++i)
            out += kPieces[Byte() % (sizeof(kPieces) / sizeof(kPieces[0]))];
        return out;
    }
    std::u16string Name() {
        // The names include an empty one and others that are not valid XML names, so AddElement
        // and InsertNode also meet names they may reject.
        static const char16_t* kNames[] = {u"ITEM",    u"BCLK", u"RECORDLIST", u"a",   u"A",     u"x:y",
                                           u"\u00e9l", u"",     u"1",          u"a b", u"ITEM/X"};
        return kNames[Byte() % (sizeof(kNames) / sizeof(kNames[0]))];
    }

  private:
    const uint8_t* p;
    const uint8_t* end;
};

void RunEdits(XmlDocument& doc, Script& script) {
    // Edits of a document without syntax errors keep it describable by a fresh parse, unless they add end tags
    // of their own (lone end tags, elements without end tag) that a parse would pair differently.
    bool comparable = !(doc.GetEntry(0)->levelAndFlags & kEntryNotWellFormed);
    static const uint32_t kKinds[] = {XmlDocument::kNodeElement,
                                      XmlDocument::kNodeText,
                                      XmlDocument::kNodeWhiteSpace,
                                      XmlDocument::kNodeCdata,
                                      XmlDocument::kNodeProcessingInstruction,
                                      XmlDocument::kNodeComment,
                                      XmlDocument::kNodeDocType,
                                      XmlDocument::kNodeLoneEndTag,
                                      3,
                                      0x8000};
    int steps = 0;
    // At most 200 operations per input keeps each run short. Each operation takes one byte plus
    // the bytes its arguments use.
    while (script.More() && steps++ < 200) {
        const uint8_t op = script.Byte();
        switch (op % 10) {
            case 0:
                doc.FindElement(script.Name());
                break;
            case 1:
                doc.NextElement();
                break;
            case 2:
                doc.EnterElement();
                break;
            case 3:
                doc.LeaveElement();
                break;
            case 4:
            case 5: {
                const std::u16string name = script.Name();
                const std::u16string text = script.Text();
                // Two bytes, low byte first, give any combination of flag bits, named or not.
                const uint32_t flags = uint32_t(script.Byte()) | (uint32_t(script.Byte()) << 8);
                // Only a successful add without an end tag stops the comparison, since a fresh
                // parse would pair the tags differently.
                if (doc.AddElement(name, text, flags) && (flags & XmlDocument::kAddNoEndTag))
                    comparable = false;
                break;
            }
            case 6: {
                const uint32_t kind = kKinds[script.Byte() % (sizeof(kKinds) / sizeof(kKinds[0]))];
                std::u16string text = kind == XmlDocument::kNodeElement ? script.Name() : script.Text();
                if (kind == XmlDocument::kNodeDocType)
                    text = u"<!DOCTYPE " + text + u">";
                if (doc.InsertNode(kind, text) && kind == XmlDocument::kNodeLoneEndTag)
                    comparable = false;
                break;
            }
            case 7:
                doc.RemoveCurrentNode();
                break;
            case 8:
                doc.GetTagName();
                doc.GetElementData();
                break;
            case 9:
                doc.SetDocText(doc.GetDocText());
                // After a re-parse, the document's own index is again what a fresh parse gives, so
                // comparability depends only on whether it is well-formed now.
                comparable = !(doc.GetEntry(0)->levelAndFlags & kEntryNotWellFormed);
                break;
        }
        Check(doc, "edit");
        if (comparable) {
            XmlDocument fresh;
            // The fresh copy gets the same flags; with kDocIgnoreCase, a parse without it could
            // pair end tags differently.
            fresh.SetDocFlags(doc.GetDocFlags());
            fresh.SetDocText(doc.GetDocText());
            if (Shape(fresh) != Shape(doc))
                Fail("edit", "index differs from a fresh parse after op " + std::to_string(op % 10) +
                                 "\n patched: " + Shape(doc) + "\n parsed:  " + Shape(fresh));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const uint8_t mode = data[0];
    // The script length is little endian and clamped to the body. Example: size 10 with bytes 1-2
    // of 5 and 0 gives a 7-byte body, 2 bytes of document and 5 bytes of script.
    size_t scriptLength = size_t(data[1]) | (size_t(data[2]) << 8);
    const uint8_t* body = data + 3;
    size_t bodyLength = size - 3;
    if (scriptLength > bodyLength)
        scriptLength = bodyLength;
    const size_t textLength = bodyLength - scriptLength;

    std::u16string text;
    if (mode & 1) {
        // Code units are read low byte first, and an odd trailing byte is dropped.
        for (size_t i = 0; i + 1 < textLength; i += 2)
            text += char16_t(body[i] | (body[i + 1] << 8));
    } else {
        xmltext::DecodeUtf8(body, textLength, text);
        // The encoder gives back the bytes' meaning: decoding its output yields the same text.
        std::string again;
        std::u16string back;
        xmltext::EncodeUtf8(text, again);
        xmltext::DecodeUtf8(reinterpret_cast<const uint8_t*>(again.data()), again.size(), back);
        if (back != text)
            Fail("utf-8", "round trip changed the text");
        bool cut;
        // The results of these calls are ignored; the calls only need to finish without crashing.
        // The incomplete tail must be at most 3 bytes and no longer than the text.
        xmltext::LooksLikeUtf8(body, textLength, &cut);
        const int tail = xmlencoding::IncompleteTail(body, textLength, 65001);
        if (tail > 3 || tail > int(textLength))
            Fail("utf-8", "tail longer than a character");
        xmlencoding::IncompleteTail(body, textLength, 54936);
    }
    // Both results are ignored. The name lookup gets at most the first 24 units of the text.
    xmlencoding::FindDeclaredEncoding(text);
    xmlencoding::CodePageOfName(std::u16string_view(text).substr(0, 24));

    XmlDocument doc;
    if (mode & 2)
        doc.SetDocFlags(XmlDocument::kDocIgnoreCase);
    // Parsed and walked once before the edits and walked again after them, so the walk also runs
    // on an edited index.
    doc.SetDocText(text);
    Check(doc, "parse");
    WalkAll(doc);
    Script script(body + textLength, scriptLength);
    RunEdits(doc, script);
    WalkAll(doc);

    if (mode & 4) {
        XmlDocument file;
        // The byte loader gets the raw document bytes whatever bit 0 says, so this path also sees
        // bytes that were read as UTF-16 above.
        file.LoadFromBytes(std::string(reinterpret_cast<const char*>(body), textLength));
        Check(file, "load");
        file.SetDocText(file.GetDocText());
        Check(file, "load+parse");
    }
    return 0;
}
