// Helpers shared by the XML engine tests: readable UTF-16 strings and a dump of the element tree.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "records/xml/XmlDocument.h"

// GoogleTest prints char16_t strings as code points; these read better in failure messages.
inline std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c >= 0x20 && c < 0x7F)
            out += char(c);
        else
            out += "\\u" + std::to_string(unsigned(c));
    }
    return out;
}

// Every element in document order: name, start, length, start-tag and end-tag lengths, level, flags that matter.
inline std::string DumpTree(const XmlDocument& doc) {
    std::string out;
    const std::u16string& text = doc.GetDocText();
    std::vector<uint32_t> pending;
    const XmlIndexEntry* root = doc.GetEntry(0);
    if (!root)
        return "<no index>";
    std::vector<uint32_t> children;
    for (uint32_t c = root->firstChild; c; c = doc.GetEntry(c)->nextSibling)
        children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        pending.push_back(*it);
    while (!pending.empty()) {
        const uint32_t e = pending.back();
        pending.pop_back();
        const XmlIndexEntry& x = *doc.GetEntry(e);
        size_t nameEnd = x.start + 1;
        while (nameEnd < text.size() && text[nameEnd] != '>' && text[nameEnd] != '/' && text[nameEnd] != ' ')
            ++nameEnd;
        out += Narrow(std::u16string_view(text).substr(x.start + 1, nameEnd - x.start - 1));
        out += "@" + std::to_string(x.start) + "+" + std::to_string(x.length) + "(" +
               std::to_string(StartTagLength(x)) + "," + std::to_string(EndTagLength(x)) + ")L" +
               std::to_string(Level(x));
        if (x.levelAndFlags & kEntryNoEndTag)
            out += "!";
        out += " ";
        children.clear();
        for (uint32_t c = x.firstChild; c; c = doc.GetEntry(c)->nextSibling)
            children.push_back(c);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
    return out;
}

// The edited index must hold the invariants and describe the text exactly as a fresh parse does.
inline void ExpectIndexMatchesParse(const XmlDocument& doc) {
    EXPECT_EQ(doc.CheckIndex(), "");
    XmlDocument fresh;
    fresh.SetDocFlags(doc.GetDocFlags());
    fresh.SetDocText(doc.GetDocText());
    EXPECT_EQ(DumpTree(doc), DumpTree(fresh)) << Narrow(doc.GetDocText());
}
