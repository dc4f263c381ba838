/*
 * Publishes the document's automation members by name and by position. There are four properties,
 * six methods and two indexed properties, and each row binds a getter and setter, or a member
 * function, of CBrevokic.
 */
#include "brevokic.h"

namespace morvane::brevok {

using namespace automation;

// The order of the rows is the contract with the clients, which may call by position.
const MemberTable& CBrevokic::memberTable() const
{
    // The file methods are bound through their Member variants, so that a read or write failure
    // fails the automation call instead of leaving as an exception. The static table is built
    // once, on first use.
    static const MemberTable table{
        property<&CBrevokic::iterationCount, &CBrevokic::setIterationCount>("IterationCount"),
        property<&CBrevokic::axiom, &CBrevokic::setAxiom>("Axiom"),
        property<&CBrevokic::filename, &CBrevokic::setFilename>("Filename"),
        property<&CBrevokic::autoRescale, &CBrevokic::setAutoRescale>("AutoRescale"),
        method<&CBrevokic::fileOpenMember>("FileOpen"),
        method<&CBrevokic::fileSaveMember>("FileSave"),
        method<&CBrevokic::fileSaveAsMember>("FileSaveAs"),
        method<&CBrevokic::iterate>("Iterate"),
        method<&CBrevokic::interpret>("Interpret"),
        method<&CBrevokic::initialize>("Initialize"),
        indexedProperty<&CBrevokic::replacementRule, &CBrevokic::setReplacementRule>(
            "ReplacementRule"),
        indexedProperty<&CBrevokic::pitchClassTransformation,
                        &CBrevokic::setPitchClassTransformation>("PitchClassTransformation"),
    };
    return table;
}

} // namespace morvane::brevok
