// XmlToken: the tokeniser of the XML engine.
#include "records/xml/XmlToken.h"

#include "records/xml/XmlDocument.h"
#include "records/xml/XmlText.h"

namespace xmltoken {

using xmltext::FindChar;
using xmltext::FindText;
using xmltext::Is;

namespace {

// Turns the token into an error node that runs from pos to limit, so the rest of the text is
// consumed; `type` names the node kind for the "unterminated" error.
void Unterminated(uint32_t limit, uint32_t pos, const char16_t* type, XmlToken& token) {
    token.kind = XmlDocument::kNodeError;
    token.unterminated = type;
    token.errorOffset = pos;
    token.length = limit - pos;
}

// A syntax error at `at`: the node runs to the next ">" after it (or to the end of the text).
void SyntaxError(const char16_t* text,
                 uint32_t limit,
                 uint32_t pos,
                 uint32_t at,
                 const char16_t* keyword,
                 XmlToken& token) {
    token.kind = XmlDocument::kNodeError;
    token.error = keyword;
    token.errorOffset = at;
    // The search starts after `at` so that a ">" at `at` itself cannot end the node; the start is
    // clamped to limit. For example, with at = limit - 1 no ">" is found and the node runs to
    // limit.
    const uint32_t from = at + 1 < limit ? at + 1 : limit;
    const uint32_t gt = uint32_t(FindChar(text + from, text + limit, '>') - text);
    token.length = (gt < limit ? gt + 1 : limit) - pos;
}

void ScanDocType(const char16_t* t, uint32_t n, uint32_t pos, XmlToken& token) {
    token.kind = XmlDocument::kNodeDocType;
    // The scan starts after "<!", so "DOCTYPE" is read as ordinary characters.
    uint32_t i = pos + 2;
    // The name follows "<!DOCTYPE" and white space.
    uint32_t k = i;
    // Skips the keyword up to the first name-end character, then the white space before the name.
    while (k < n && !Is(t[k], xmltext::kNameEnd))
        ++k;
    while (k < n && xmltext::IsWhiteSpace(t[k]))
        ++k;
    token.nameOffset = k;
    token.nameLength = NameTokenLength(t, n, k);
    // Counts open "<!E", "<!A" and "<!N" declarations of an internal subset; each ">" closes one,
    // and only a ">" at depth 0 ends the document type. Quoted literals are not skipped, so a ">"
    // inside one counts too.
    uint32_t depth = 0;
    while (i < n) {
        const char16_t c = t[i];
        if (c == '>') {
            if (depth == 0) {
                token.length = i + 1 - pos;
                return;
            }
            --depth;
        } else if (c == '<' && i + 1 < n && t[i + 1] == '!') {
            // A "<!" at the very end cannot be judged yet, so the document type is reported as
            // unterminated, not as a syntax error.
            if (i + 2 >= n)
                break;
            const char16_t d = t[i + 2];
            if (d == 'E' || d == 'A' || d == 'N') {
                ++depth;
                i += 3;
                continue;
            }
            if (d == '-' && i + 3 < n && t[i + 3] == '-') {
                // Comments are skipped whole so that a ">" inside them is not counted; an unclosed
                // comment leaves the whole document type unterminated.
                const uint32_t end = FindText(t, i + 4, n, "-->");
                if (end >= n)
                    break;
                i = end + 3;
                continue;
            }
            if (d == '-' && i + 3 >= n)
                break;
            // Any other "<!" inside, such as "<![" or "<!-x", makes the document type a syntax
            // error at i.
            SyntaxError(t, n, pos, i, u"doctype_tag_syntax", token);
            return;
        }
        ++i;
    }
    Unterminated(n, pos, u"document_type", token);
}

}  // namespace

uint32_t NameTokenLength(const char16_t* text, uint32_t limit, uint32_t pos) {
    uint32_t i = pos;
    // Gives 0 when text[pos] is already a name-end character or pos is at limit.
    while (i < limit && !Is(text[i], xmltext::kNameEnd))
        ++i;
    return i - pos;
}

void ScanStartTagRest(const char16_t* t, uint32_t n, uint32_t pos, uint32_t nameEnd, XmlToken& token) {
    uint32_t j = nameEnd;
    // The element name by the tag rule ends only at white space, "/" or ">", which can be after
    // the name token, e.g. at "<a=b>".
    while (j < n && !Is(t[j], xmltext::kTagNameEnd))
        ++j;
    const uint32_t tagNameEnd = j;
    while (j < n) {
        const char16_t c = t[j];
        if (c == '>') {
            token.length = j + 1 - pos;
            return;
        }
        if (c == '/' && j + 1 < n && t[j + 1] == '>') {
            // After an unquoted value ("<a x=1/>") the "/" belongs to the value.
            token.emptyTag = j == tagNameEnd || Is(t[j - 1], xmltext::kQuoteSpace);
            // The length includes "/>" even when emptyTag stays false.
            token.length = j + 2 - pos;
            return;
        }
        if (c == '=') {
            ++j;
            while (j < n && xmltext::IsWhiteSpace(t[j]))
                ++j;
            // A quoted value is skipped whole, so ">" or "/>" inside it does not end the tag; a
            // quote that is never closed leaves the tag unterminated. An unquoted value is scanned
            // one character at a time.
            if (j < n && (t[j] == '"' || t[j] == '\'')) {
                const uint32_t close = uint32_t(FindChar(t + j + 1, t + n, t[j]) - t);
                if (close >= n)
                    break;
                j = close + 1;
            }
            continue;
        }
        ++j;
    }
    Unterminated(n, pos, u"start_tag", token);
}

void ScanMarkup(const char16_t* t, uint32_t n, uint32_t pos, XmlToken& token) {
    // The token is reset on every call, so no field is left over from the previous node.
    token = XmlToken();
    token.offset = pos;
    if (pos + 1 >= n)
        return Unterminated(n, pos, u"tag", token);
    const char16_t c = t[pos + 1];
    // Lowercase letters and every unit above 0x60 start a tag, and the class table is read only
    // for units up to 0x60, so the index stays in range.
    if (xmltext::StartsStartTag(c)) {
        token.kind = XmlDocument::kNodeElement;
        token.nameOffset = pos + 1;
        token.nameLength = NameTokenLength(t, n, pos + 1);
        const uint32_t nameEnd = pos + 1 + token.nameLength;
        // Fast paths for "<name>" and "<name/>" that avoid ScanStartTagRest.
        if (nameEnd < n && t[nameEnd] == '>') {
            token.length = nameEnd + 1 - pos;
        } else if (nameEnd + 1 < n && t[nameEnd] == '/' && t[nameEnd + 1] == '>') {
            token.emptyTag = true;
            token.length = nameEnd + 2 - pos;
        } else {
            ScanStartTagRest(t, n, pos, nameEnd, token);
        }
        return;
    }
    if (c == '/') {
        token.kind = XmlDocument::kNodeLoneEndTag;
        uint32_t i = pos + 2;
        while (i < n && xmltext::IsWhiteSpace(t[i]))
            ++i;
        token.nameOffset = i;
        while (i < n && !Is(t[i], xmltext::kTagNameEnd))
            ++i;
        token.nameLength = i - token.nameOffset;
        // Anything between the name and the next ">" belongs to the end tag.
        const uint32_t gt = uint32_t(FindChar(t + i, t + n, '>') - t);
        if (gt >= n)
            return Unterminated(n, pos, u"end_tag", token);
        token.length = gt + 1 - pos;
        return;
    }
    if (c == '?') {
        token.kind = XmlDocument::kNodeProcessingInstruction;
        token.nameOffset = pos + 2;
        token.nameLength = NameTokenLength(t, n, pos + 2);
        const uint32_t end = FindText(t, pos + 2, n, "?>");
        if (end >= n)
            return Unterminated(n, pos, u"processing_instruction", token);
        token.length = end + 2 - pos;
        return;
    }
    if (c == '!') {
        if (pos + 2 >= n)
            return Unterminated(n, pos, u"tag", token);
        const char16_t d = t[pos + 2];
        if (d == '-') {
            if (pos + 3 >= n)
                return Unterminated(n, pos, u"comment", token);
            if (t[pos + 3] != '-')
                return SyntaxError(t, n, pos, pos, u"comment_tag_syntax", token);
            token.kind = XmlDocument::kNodeComment;
            // The search starts after "<!--", so "<!-->" does not close itself.
            const uint32_t end = FindText(t, pos + 4, n, "-->");
            if (end >= n)
                return Unterminated(n, pos, u"comment", token);
            token.length = end + 3 - pos;
            return;
        }
        if (d == '[') {
            if (pos + 3 >= n)
                return Unterminated(n, pos, u"cdata_section", token);
            // Only the "C" is checked; the rest of "CDATA[" is not verified here.
            if (t[pos + 3] != 'C')
                return SyntaxError(t, n, pos, pos, u"cdata_section_syntax", token);
            token.kind = XmlDocument::kNodeCdata;
            const uint32_t end = FindText(t, pos + 4, n, "]]>");
            if (end >= n)
                return Unterminated(n, pos, u"cdata_section", token);
            token.length = end + 3 - pos;
            return;
        }
        // A "D" alone selects a document type; ScanDocType does not check the rest of the keyword
        // either.
        if (d == 'D')
            return ScanDocType(t, n, pos, token);
        return SyntaxError(t, n, pos, pos, u"exclamation_tag_syntax", token);
    }
    // Any other character after "<", such as a digit or white space, is a syntax error at the "<".
    SyntaxError(t, n, pos, pos, u"first_tag_syntax", token);
}

void ScanNode(const char16_t* t, uint32_t n, uint32_t pos, XmlToken& token) {
    if (t[pos] == '<')
        return ScanMarkup(t, n, pos, token);
    token = XmlToken();
    token.offset = pos;
    // Text runs up to the next "<" or limit; it is at least 1 long because t[pos] is not "<".
    const uint32_t lt = uint32_t(FindChar(t + pos, t + n, '<') - t);
    token.length = lt - pos;
    token.kind = XmlDocument::kNodeWhiteSpace;
    for (uint32_t i = pos; i < lt; ++i) {
        if (!xmltext::IsWhiteSpace(t[i])) {
            token.kind = XmlDocument::kNodeText;
            break;
        }
    }
}

bool MatchName(const char16_t* tag, uint32_t tagLength, const char16_t* name, size_t nameLength, bool ignoreCase) {
    if (nameLength < tagLength)
        return false;
    // A longer name must continue with a path-end character: tag "a" matches "a/b" and "a[1]" but
    // not "ab".
    if (nameLength > tagLength && !Is(name[tagLength], xmltext::kPathEnd))
        return false;
    if (!ignoreCase) {
        for (uint32_t i = 0; i < tagLength; ++i)
            if (tag[i] != name[i])
                return false;
        return true;
    }
    // After an equal character of 128 or above, differences in ASCII case count: "Aé" matches
    // "aé", but "éA" does not match "éa".
    bool exact = false;
    for (uint32_t i = 0; i < tagLength; ++i) {
        char16_t a = tag[i], b = name[i];
        if (a == b) {
            if (a >= 128)
                exact = true;
            continue;
        }
        if (exact)
            return false;
        if (a >= 'A' && a <= 'Z')
            a = char16_t(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = char16_t(b + 32);
        if (a != b || a < 'a' || a > 'z')
            return false;
    }
    return true;
}

}  // namespace xmltoken
