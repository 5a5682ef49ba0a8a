/*
 * Turns an XML document into a tree of ReadElement through expat's start and end callbacks, which
 * share one ParseState. Without TONVARO_HAVE_EXPAT the same functions are stubs whose results are
 * not well-formed, so HaveXmlReader has to be asked before a result means anything.
 */
#include "tests/support/XmlReader.h"

#ifdef TONVARO_HAVE_EXPAT

#include <expat.h>

namespace {

struct ParseState {
    ReadElement root;
    // The path from the root to the innermost open element. The pointers survive growth of a
    // children vector, because only the innermost element gains children and its earlier ones are
    // already closed and popped.
    std::vector<ReadElement*> open;
};

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ParseState*>(data);
    ReadElement* element = nullptr;
    if (state->open.empty()) {
        element = &state->root;
    } else {
        element = &state->open.back()->children.emplace_back();
    }
    element->name = name;
    // Names and values alternate up to a null: {"a", "1", null} gives one pair.
    for (size_t i = 0; attributes[i] != nullptr; i += 2) {
        element->attributes.emplace_back(attributes[i], attributes[i + 1]);
    }
    state->open.push_back(element);
}

void OnEnd(void* data, const XML_Char*) {
    static_cast<ParseState*>(data)->open.pop_back();
}

ReadResult Read(const std::string& document, const XML_Char* encoding) {
    ParseState state;
    XML_Parser parser = XML_ParserCreate(encoding);
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    ReadResult result;
    // XML_TRUE marks this as the last piece, so a document that stops inside an element is an
    // error.
    result.wellFormed = XML_Parse(parser, document.data(), static_cast<int>(document.size()),
                                  XML_TRUE) == XML_STATUS_OK;
    if (!result.wellFormed) {
        // The error details belong to the parser and must be read before it is freed.
        result.error = XML_ErrorString(XML_GetErrorCode(parser));
        result.errorIndex = static_cast<long>(XML_GetCurrentByteIndex(parser));
        result.error += " at line " + std::to_string(XML_GetCurrentLineNumber(parser));
    }
    XML_ParserFree(parser);
    result.root = std::move(state.root);
    return result;
}

}  // namespace

bool HaveXmlReader() {
    return true;
}

ReadResult ReadXml(const std::string& document) {
    return Read(document, nullptr);
}

ReadResult ReadXmlAsUtf8(const std::string& document) {
    return Read(document, "UTF-8");
}

#else

bool HaveXmlReader() {
    return false;
}
ReadResult ReadXml(const std::string&) {
    return {};
}
ReadResult ReadXmlAsUtf8(const std::string&) {
    return {};
}

#endif
