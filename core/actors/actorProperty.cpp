// Reading and writing actor properties as text: numbers, vectors, names, actor references, models.
#include "core/actors/actorProperty.h"

#include "core/actors/actor.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "platform/ui.h"
#include "support/fatal.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>
#include <vector>

namespace {

// Exchanges actor properties with a text format in which one call serves both directions: the
// shared state says whether it loads or saves, through which stream, for which actor and at what
// indent. CBraskActor::save and load set up that state, write or match the opening tag, run
// exchangeProperties and then do the same for the closing tag. The property functions have no keys
// to go by, so the order of calls is the file format and has to be the same for loading and
// saving. Bad input ends in a fatal error, except for a reference to an actor that isn't found.
SPropertyState gState;
// Turns a name from the file into an actor. While it is null, a named reference loads as not
// found.
PropertyActorFinder gFinder = nullptr;

// Treats null and empty text alike, so a message neither passes null to %s nor shows a blank
// field.
const char* textOr(const char* text) {
    return text != nullptr && text[0] != '\0' ? text : "(unknown)";
}

const char* currentActorName() {
    return gState.actor != nullptr ? gState.actor->name : nullptr;
}

// Skips to just after the next line feed; the end of the stream first is a failure.
void skipRestOfLine(const char* type, const char* description) {
    // The loop has no other way out at the end of the stream: it relies on reportPropertyError not
    // returning.
    for (;;) {
        const int32_t c = gState.in->getChar();
        if (c == '\n') {
            return;
        }
        if (c < 0) {
            reportPropertyError(type, description);
        }
    }
}

// The attribute makes the compiler check the arguments against the format, as it does for printf.
void writeValue(const char* format, ...) __attribute__((format(printf, 1, 2)));
void writeValue(const char* format, ...) {
    writePropertyIndent();
    va_list args;
    va_start(args, format);
    gState.out->vprintf(format, args);
    va_end(args);
}

// "%g" writes a NaN or an infinity as text that no load reads back, so neither is loaded or saved.
void requireFinite(const std::initializer_list<float> values, const char* const type, const char* const description) {
    // Savers call this before they write, so a bad value leaves no half-written line. Loaders call
    // it after the read, when the value is already in the caller's variable.
    for (const float value : values) {
        if (!std::isfinite(value)) {
            reportPropertyError(type, description);
        }
    }
}

// Load: the line must start with the brace after blanks; the rest of it is skipped.
void expectBraceLine(const char brace, const char* const name, const char* const description) {
    gState.in->skipBlanks();
    if (gState.in->getChar() != brace) {
        reportPropertyError(name, description);
    }
    skipRestOfLine(name, description);
}

[[noreturn]] void actorRefError(const char* description) {
    FATAL_ERROR("Error reading actor pointer.\nOwner: %s\nDescription: %s\n", textOr(currentActorName()),
                textOr(description));
}

// A quoted text of at least one character that fits the buffer.
bool readQuotedField(char* const buffer, const int32_t size) {
    // The order matters: a failed read can leave the buffer without a terminator, so its first
    // character is looked at just after success.
    return readPropertyString(buffer, size) && buffer[0] != '\0';
}

// The " => " between a rule's condition and action.
bool readArrow() {
    // The two characters must be adjacent. Blanks are skipped before the arrow here, and after it
    // by the quoted read that follows.
    gState.in->skipBlanks();
    return gState.in->getChar() == '=' && gState.in->getChar() == '>';
}

}  // namespace

SPropertyState& propertyState() {
    return gState;
}

void setPropertyState(const SPropertyState& state) {
    gState = state;
}

// The code is sign-extended to the width of a pointer, which puts it at the very top of the
// address space. With 64-bit pointers 0xFF000001 becomes 0xFFFFFFFFFF000001. The result is a
// marker to compare and must not be dereferenced.
CBraskActor* reservedActorRef(const uint32_t code) {
    const int64_t extended = static_cast<int32_t>(code);
    return reinterpret_cast<CBraskActor*>(static_cast<uintptr_t>(extended));
}

// The comparison is unsigned, so everything from the first reserved code upward counts as a
// marker, and null does not.
bool isReservedActorRef(const CBraskActor* const actor) {
    return reinterpret_cast<uintptr_t>(actor) >= reinterpret_cast<uintptr_t>(reservedActorRef(kFirstReservedActorCode));
}

// Keeping the low 32 bits undoes the sign extension, so a code survives the way through
// reservedActorRef and back.
uint32_t reservedActorCode(const CBraskActor* const actor) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(actor) & 0xFFFFFFFFu);
}

void setPropertyActorFinder(const PropertyActorFinder finder) {
    gFinder = finder;
}

// Works without a current actor too: its name and type then print as "(unknown)". The mode picks
// "sav" or "load" to complete "ing".
void reportPropertyError(const char* const type, const char* const description) {
    const SActorType* const record = gState.actor != nullptr ? gState.actor->getActorType() : nullptr;
    FATAL_ERROR(
        "Error %sing actor property.\nActor name: %s\nActor type: %s\nProperty description: %s\nProperty type: %s\n",
        gState.mode == kPropertySave ? "sav" : "load", textOr(currentActorName()),
        textOr(record != nullptr ? record->name : nullptr), textOr(description), textOr(type));
}

// Ends the one line a property takes up. The description is saved as a trailing comment and
// skipped on load without being compared, so rewording it doesn't affect existing files.
void endPropertyLine(const char* const type, const char* const description) {
    if (propertyLoading()) {
        skipRestOfLine(type, description);
    } else if (description != nullptr) {
        gState.out->printf("    // %s\n", description);
    } else {
        gState.out->printf("\n");
    }
}

// Blanks and line feeds before the opening quote are skipped. Inside the quotes there is no escape
// sequence: the next quote ends the text, and a line feed is kept as part of it. On failure the
// buffer may hold part of the text with no terminator.
bool readPropertyString(char* const buffer, const int32_t size) {
    CInStream& in = *gState.in;
    int32_t c = in.getChar();
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
        c = in.getChar();
    }
    if (c != '"' || size < 1) {
        return false;
    }
    int32_t length = 0;
    for (;;) {
        c = in.getChar();
        if (c < 0) {
            return false;
        }
        if (c == '"') {
            break;
        }
        // Keeps one byte for the terminator. With size 4, "abc" fits, while the fourth letter of
        // "abcd" makes 3 + 1 reach 4 and the read fails; text is refused, not cut.
        if (length + 1 >= size) {
            return false;
        }
        buffer[length++] = static_cast<char>(c);
    }
    buffer[length] = '\0';
    return true;
}

void writePropertyIndent() {
    gState.out->printf("%s", gState.indent);
}

// The indent grows after the brace is handled, so the contents sit one tab deeper than the brace
// itself. It is kept up while loading as well, though just the writers print it.
void beginPropertyBlock(const char* const openName, const char* const description) {
    if (propertyLoading()) {
        expectBraceLine('{', openName, description);
    } else {
        writePropertyIndent();
        gState.out->printf("{ // %s\n", description != nullptr ? description : "");
    }
    const size_t depth = std::strlen(gState.indent);
    // At the limit the indent stops growing, which keeps the terminator at index
    // kMaxPropertyIndent or below.
    if (depth < kMaxPropertyIndent) {
        gState.indent[depth] = '\t';
        gState.indent[depth + 1] = '\0';
    }
}

// The indent shrinks before the brace is written, to line the brace up with its opening one.
void endPropertyBlock(const char* const closeName, const char* const description) {
    const size_t depth = std::strlen(gState.indent);
    if (depth > 0) {
        gState.indent[depth - 1] = '\0';
    }
    if (propertyLoading()) {
        expectBraceLine('}', closeName, description);
    } else {
        writePropertyIndent();
        gState.out->printf("}\n");
    }
}

void propertyFloat(float* const value, const char* const description) {
    static constexpr const char* type = "Floating point value";
    if (propertyLoading()) {
        if (gState.in->scanf("%f", value) != 1) {
            reportPropertyError(type, description);
        }
        requireFinite({*value}, type, description);
    } else {
        requireFinite({*value}, type, description);
        writeValue("%g", static_cast<double>(*value));
    }
    endPropertyLine(type, description);
}

void propertyInt(int32_t* const value, const char* const description) {
    static constexpr const char* type = "Integer value";
    if (propertyLoading()) {
        if (gState.in->scanf("%d", value) != 1) {
            reportPropertyError(type, description);
        }
    } else {
        writeValue("%d", *value);
    }
    endPropertyLine(type, description);
}

void propertyBool(uint8_t* const value, const char* const description) {
    static constexpr const char* type = "Boolean value";
    if (propertyLoading()) {
        // The read goes through a full integer because "%d" stores an int32_t, while the field is
        // a single byte. Any non-zero number then becomes 1.
        int32_t read = 0;
        if (gState.in->scanf("%d", &read) != 1) {
            reportPropertyError(type, description);
        }
        *value = read != 0 ? 1 : 0;
    } else {
        writeValue("%d", *value != 0 ? 1 : 0);
    }
    endPropertyLine(type, description);
}

void propertyString(char* const value, const int32_t size, const char* const description) {
    static constexpr const char* type = "String";
    if (propertyLoading()) {
        if (!readPropertyString(value, size)) {
            reportPropertyError(type, description);
        }
    } else {
        writeValue("\"%s\"", value);
    }
    endPropertyLine(type, description);
}

// The mark is added to the description and so lands in the trailing comment; loading ignores it. A
// null description counts as empty, and a long one is cut to fit the 300 bytes, which can cut off
// the mark.
void propertyLocalizedString(char* const value, const int32_t size, const char* const description) {
    char marked[300];
    std::snprintf(marked, sizeof(marked), "%s !LOCALIZE!", description != nullptr ? description : "");
    propertyString(value, size, marked);
}

void propertyVector(CVector* const value, const char* const description) {
    static constexpr const char* type = "3D vector";
    if (propertyLoading()) {
        if (gState.in->scanf("%f,%f,%f", &value->x, &value->y, &value->z) != 3) {
            reportPropertyError(type, description);
        }
        requireFinite({value->x, value->y, value->z}, type, description);
    } else {
        requireFinite({value->x, value->y, value->z}, type, description);
        writeValue("%g,%g,%g", static_cast<double>(value->x), static_cast<double>(value->y),
                   static_cast<double>(value->z));
    }
    endPropertyLine(type, description);
}

// The file holds x, z, y, unlike propertyVector. Angles of x 10, y 20, z 30 are written as
// 10,30,20, and the load has to use the same order or two axes change places.
void propertyEulerAngles(CVector* const angles, const char* const description) {
    static constexpr const char* type = "Euler PBH orientation";
    if (propertyLoading()) {
        if (gState.in->scanf("%f,%f,%f", &angles->x, &angles->z, &angles->y) != 3) {
            reportPropertyError(type, description);
        }
        requireFinite({angles->x, angles->y, angles->z}, type, description);
    } else {
        requireFinite({angles->x, angles->y, angles->z}, type, description);
        writeValue("%g,%g,%g", static_cast<double>(angles->x), static_cast<double>(angles->z),
                   static_cast<double>(angles->y));
    }
    endPropertyLine(type, description);
}

// The integer comes first, before the coordinates: n = 3 at (1, 2, 0.5) is written as 3,1,2,0.5.
void propertyLocation4D(CVector* const location, int32_t* const n, const char* const description) {
    static constexpr const char* type = "4D location";
    if (propertyLoading()) {
        if (gState.in->scanf("%d,%f,%f,%f", n, &location->x, &location->y, &location->z) != 4) {
            reportPropertyError(type, description);
        }
        requireFinite({location->x, location->y, location->z}, type, description);
    } else {
        requireFinite({location->x, location->y, location->z}, type, description);
        writeValue("%d,%g,%g,%g", *n, static_cast<double>(location->x), static_cast<double>(location->y),
                   static_cast<double>(location->z));
    }
    endPropertyLine(type, description);
}

void propertyQuaternion(float* const value, const char* const description) {
    static constexpr const char* type = "Quaternion";
    if (propertyLoading()) {
        if (gState.in->scanf("%f,%f,%f,%f", &value[0], &value[1], &value[2], &value[3]) != 4) {
            reportPropertyError(type, description);
        }
        requireFinite({value[0], value[1], value[2], value[3]}, type, description);
    } else {
        requireFinite({value[0], value[1], value[2], value[3]}, type, description);
        writeValue("%g,%g,%g,%g", static_cast<double>(value[0]), static_cast<double>(value[1]),
                   static_cast<double>(value[2]), static_cast<double>(value[3]));
    }
    endPropertyLine(type, description);
}

// Three forms share the line: "(none)" for null, eight bare hex digits such as ff000001 for a
// marker, and a quoted name for an actor. Saving reads the name through the pointer, so anything
// that is not null or a marker must be a live actor.
void propertyActorRef(CBraskActor** const value, const char* const description) {
    if (!propertyLoading()) {
        CBraskActor* const actor = *value;
        if (actor == nullptr) {
            writeValue("\"(none)\"");
        } else if (isReservedActorRef(actor)) {
            writeValue("%08x", reservedActorCode(actor));
        } else {
            writeValue("\"%s\"", actor->name);
        }
        if (description != nullptr) {
            gState.out->printf("\t\t// %s\n", description);
        } else {
            gState.out->printf("\n");
        }
        return;
    }
    CInStream& in = *gState.in;
    in.skipBlanks();
    // Peeking leaves the quote in the stream, where readPropertyString still expects it. The quote
    // alone decides between a name and a marker.
    if (in.peekChar() == '"') {
        char name[kActorNameSize];
        if (!readPropertyString(name, sizeof(name)) || name[0] == '\0') {
            actorRefError(description);
        }
        if (strcasecmp(name, "(none)") == 0) {
            *value = nullptr;
        } else {
            *value = gFinder != nullptr ? gFinder(name) : nullptr;
            // A name that finds no actor is not fatal: the user gets a warning, the reference
            // stays null and the load goes on with the next line.
            if (*value == nullptr) {
                char text[300];
                std::snprintf(text, sizeof(text),
                              "WARNING.  Can't find actor '%s' in %s property %s.  (Please note this in a bug "
                              "report...)",
                              name, textOr(currentActorName()), textOr(description));
                plat::ui::messageBox("Error", text, plat::ui::BoxKind::Error, plat::ui::BoxButtons::Ok);
            }
        }
    } else {
        // Only the marker range is accepted unquoted: anything else would be an address from the file.
        uint32_t code = 0;
        if (in.scanf("%x", &code) != 1 || code < kFirstReservedActorCode) {
            actorRefError(description);
        }
        *value = reservedActorRef(code);
    }
    skipRestOfLine("Actor reference", description);
}

// Keeps a marker beside the pointer, so that after a load *value is null or an actor and not a
// marker. A file entry of ff000002 gives a null *value and 0xFF000002 in *marker, and the next
// save writes the same code again. On saving, a non-null *value wins over the marker.
void propertyActorRefMarked(CBraskActor** const value, uint32_t* const marker, const char* const description) {
    CBraskActor* reference = *value == nullptr && *marker != 0 ? reservedActorRef(*marker) : *value;
    propertyActorRef(&reference, description);
    if (propertyLoading()) {
        *marker = isReservedActorRef(reference) ? reservedActorCode(reference) : 0;
        *value = *marker != 0 ? nullptr : reference;
    }
}

// Loading reads into a local buffer and hands the name to setName, so the instance gets to handle
// the change; saving reads the field directly.
void propertyKeyFramedModel(CKeyFramedModelInstance* const model, const char* const description) {
    if (propertyLoading()) {
        char name[kKeyFramedModelNameSize] = {};
        propertyString(name, sizeof(name), description);
        model->setName(name);
    } else {
        propertyString(model->modelName, sizeof(model->modelName), description);
    }
}

void propertyClothList(CClothList* const list, const char* const description) {
    beginPropertyBlock("Cloth list opening brace", description);
    if (propertyLoading()) {
        int32_t count = 0;
        // The count is checked before anything is stored, as it sets how many entries of the fixed
        // names array are filled.
        if (gState.in->scanf("%d", &count) != 1 || count < 0 || count > kMaxClothNames) {
            reportPropertyError("cloth count", description);
        }
        skipRestOfLine("cloth count", description);
        list->count = count;
        for (int32_t i = 0; i < count; ++i) {
            if (!readQuotedField(list->names[i], kClothNameSize)) {
                reportPropertyError("cloth filename entry", description);
            }
            skipRestOfLine("cloth filename entry", description);
        }
    } else {
        writeValue("%d // clothCount\n", list->count);
        for (int32_t i = 0; i < list->count && i < kMaxClothNames; ++i) {
            writeValue("\"%s\"\n", list->names[i]);
        }
    }
    endPropertyBlock("Cloth list closing brace", description);
}

void propertyRuleList(CRuleList* const list, const char* const description) {
    beginPropertyBlock("Rule list opening brace", description);
    if (propertyLoading()) {
        int32_t count = 0;
        if (gState.in->scanf("%d", &count) != 1 || count < 0 || count > kMaxRules) {
            reportPropertyError("rule count", description);
        }
        skipRestOfLine("rule count", description);
        list->count = count;
        for (int32_t i = 0; i < count; ++i) {
            SRule& rule = list->rules[i];
            // The parts are read from left to right, and the first failure stops the rest. A line
            // looks like "condition" => "action", and neither text may be empty.
            if (!readQuotedField(rule.condition, kRuleTextSize) || !readArrow() ||
                !readQuotedField(rule.action, kRuleTextSize)) {
                reportPropertyError("rule", description);
            }
            skipRestOfLine("rule", description);
        }
    } else {
        writeValue("%d // ruleCount\n", list->count);
        for (int32_t i = 0; i < list->count && i < kMaxRules; ++i) {
            writeValue("\"%s\" => \"%s\"\n", list->rules[i].condition, list->rules[i].action);
        }
    }
    endPropertyBlock("Rule list closing brace", description);
}

int32_t baseLoadedVersion() {
    return CBraskActor::loadedVersion;
}

// Fields come and go with the version, and each test must match what files of that version hold,
// or all later reads are shifted. Version 5 has location, orient and fov; version 12 has location,
// orient, enabled, createEvent, selfIlluminated and the attachments.
void CBraskActor::exchangeProperties() {
    const int32_t version = loadedVersion;
    propertyLocation4D(&position, &setIndex, "location");
    propertyEulerAngles(&angles, "orient");
    // The value is dropped, but it has to be read to move the stream past its line. createProb
    // below is handled the same way.
    if (version < 7) {
        float fov = 0.0f;
        propertyFloat(&fov, "fov");
    }
    if (version >= 6) {
        int32_t enabled = createStatus == CREATE_LIVE ? 1 : 0;
        propertyInt(&enabled, "enabled");
        if (propertyLoading()) {
            // Just 1 means live: 0, 2 or any other number makes the actor dormant.
            createStatus = enabled == 1 ? CREATE_LIVE : CREATE_DORMANT;
        }
    }
    if (version >= 6 && version < 11) {
        float createProb = 0.0f;
        propertyFloat(&createProb, "createProb");
    }
    if (version >= 6 && version < 14) {
        char createEvent[100] = {};
        propertyString(createEvent, sizeof(createEvent), "createEvent");
        const bool empty = createEvent[0] == '\0' || strcasecmp(createEvent, "none") == 0 ||
                           strcasecmp(createEvent, "true") == 0;
        // In versions 6 to 11 the event decides the status and overrides what "enabled" set above:
        // empty, "none" or "true" gives a live actor, other text a dormant one. In versions 12 and
        // 13 the event is read and ignored.
        if (version < 12) {
            createStatus = empty ? CREATE_LIVE : CREATE_DORMANT;
        }
    }
    if (version >= 13) {
        propertyString(group, sizeof(group), "group");
    }
    if (version >= 8) {
        propertyInt(&selfIlluminated, "selfIlluminated");
    }
    if (version >= 10) {
        // Saving writes this count of the present children; loading replaces it with the file's
        // number.
        int32_t count = 0;
        for (const CBraskActor* child = firstChild; child != nullptr; child = child->nextSibling) {
            ++count;
        }
        propertyInt(&count, "attachCount");
        if (propertyLoading()) {
            std::vector<CBraskActor*> children;
            for (int32_t i = 0; i < count; ++i) {
                CBraskActor* child = nullptr;
                propertyActorRef(&child, "attach actor");
                // References that were not found or are markers are left out, though their lines
                // have been used up. A child must therefore be findable by name when its parent
                // loads.
                if (child != nullptr && !isReservedActorRef(child)) {
                    children.push_back(child);
                }
            }
            // Each attach puts its child first: attaching from the last keeps the file's order.
            for (auto child = children.rbegin(); child != children.rend(); ++child) {
                attachActor(this, *child);
            }
        } else {
            for (CBraskActor* child = firstChild; child != nullptr; child = child->nextSibling) {
                // propertyActorRef takes the address of a pointer, so it gets a copy and the walk
                // along the siblings stays untouched.
                CBraskActor* reference = child;
                propertyActorRef(&reference, "attach actor");
            }
        }
    }
}

void CBraskActor::save(CBraskActor* const actor, COutStream& out) {
    // exchangeProperties tests loadedVersion while saving too. Without this reset, the last file
    // loaded would decide which fields are written.
    resetLoadedVersions();
    const char* const className = actor->getActorType()->name;
    if (actor->name[0] == '\0') {
        FATAL_ERROR("CBraskActor::save - tried to save actor of class %s with no name", className);
    }
    // A full copy, indent included, is put back at the end, so a save started during another
    // exchange leaves the outer one as it was.
    const SPropertyState saved = gState;
    out.printf("%s{ %s \"%s\"\n", saved.indent, className, actor->name);
    gState.mode = kPropertySave;
    gState.out = &out;
    gState.actor = actor;
    const size_t depth = std::strlen(gState.indent);
    if (depth < kMaxPropertyIndent) {
        gState.indent[depth] = '\t';
        gState.indent[depth + 1] = '\0';
    }
    actor->exchangeProperties();
    // Cuts the indent back to its depth at the start, so the closing tag lines up with the opening
    // one.
    gState.indent[depth] = '\0';
    out.printf("%s} %s \"%s\"\n", gState.indent, className, actor->name);
    gState = saved;
}

void CBraskActor::load(CBraskActor* const actor, CInStream& in) {
    const char* const className = actor->getActorType()->name;
    char tagClass[100] = {};
    char tagName[100] = {};
    const SPropertyState saved = gState;
    gState.mode = kPropertyLoad;
    gState.in = &in;
    gState.actor = actor;
    // The widths of 99 leave room for the terminator in the 100-byte buffers. The name pattern
    // needs at least one character, so an empty name doesn't match, just as save refuses to write
    // one.
    if (in.scanf(" { %99s \"%99[^\"]\"\n", tagClass, tagName) != 2 || strcasecmp(tagClass, className) != 0) {
        FATAL_ERROR("Start of actor file tag mismatch for class %s", className);
    }
    // A name that is too long is an error and not cut, since a cut name would no longer match the
    // closing tag.
    if (std::strlen(tagName) >= sizeof(actor->name)) {
        reportPropertyError("String", "name");
    }
    // Set before the properties are read, so that their error messages name this actor.
    std::snprintf(actor->name, sizeof(actor->name), "%s", tagName);
    actor->exchangeProperties();
    // Comparing class and name again, without regard to case, catches an exchangeProperties that
    // used up too few or too many lines for this file's version.
    if (in.scanf(" } %99s \"%99[^\"]\"\n", tagClass, tagName) != 2 || strcasecmp(tagClass, className) != 0 ||
        strcasecmp(tagName, actor->name) != 0) {
        FATAL_ERROR("End of actor file tag mismatch for class %s name \"%s\"", className, actor->name);
    }
    gState = saved;
}
