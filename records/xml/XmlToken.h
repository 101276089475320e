// XmlToken: the tokeniser of the XML engine, one node per call, and the tag-name rule.
#pragma once

#include <cstddef>
#include <cstdint>

struct XmlToken {
    uint32_t kind = 0;                // XmlDocument node kind; kNodeError for a node with a syntax error
    uint32_t offset = 0;              // first code unit of the node
    uint32_t length = 0;              // at least 1: every token consumes a character
    uint32_t nameOffset = 0;          // start and end tags, processing instructions, document types: the name token
    uint32_t nameLength = 0;          // for end tags up to the tag-name end set, otherwise up to the name end set
    bool emptyTag = false;            // a start tag closed by "/>"
    const char16_t* error = nullptr;  // syntax error keyword
    const char16_t* unterminated = nullptr;  // node type named by "unterminated_tag_syntax"
    uint32_t errorOffset = 0;
};

namespace xmltoken {

// Tokenises the node at text[pos] (pos < limit); nothing at or after `limit` is read.
void ScanNode(const char16_t* text, uint32_t limit, uint32_t pos, XmlToken& token);
// The same for a node that starts with "<".
void ScanMarkup(const char16_t* text, uint32_t limit, uint32_t pos, XmlToken& token);
// Finishes a start tag whose name token ends at `nameEnd` (the character after it is not ">" or "/>").
void ScanStartTagRest(const char16_t* text, uint32_t limit, uint32_t pos, uint32_t nameEnd, XmlToken& token);

// Length of the name token at text[pos]: up to a character of the name end set or `limit`.
uint32_t NameTokenLength(const char16_t* text, uint32_t limit, uint32_t pos);

// The tag-name rule: a tag's name token matches `name` when it equals the first characters of `name` and the next
// character of `name` is its end or one of the path end set. With ignoreCase ASCII letters compare without case,
// until an equal character of 128 or above has been seen; after that differences count as they stand.
bool MatchName(const char16_t* tag, uint32_t tagLength, const char16_t* name, size_t nameLength, bool ignoreCase);

}  // namespace xmltoken
