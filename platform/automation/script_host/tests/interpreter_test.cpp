/*
 * Runs whole scripts through runScript with a factory that creates Sample objects, then checks the
 * printed output, the error stream, the status and the order in which Sample objects are released.
 * Most tests first run a line that stores a Sample in s. A statement that fails prints "error
 * CODE: DESCRIPTION" to the output and the script goes on, while a line that cannot be parsed goes
 * to the error stream and stops the run. The shared ReleaseLog collects the names of destroyed
 * Sample objects, so the tests can see when references are dropped.
 */
#include "sample_object.h"
#include "script_run.h"

#include <gtest/gtest.h>

using namespace morvane::script;
using namespace morvane::script::test_support;

namespace {

constexpr std::string_view createSample = "Set s = CreateObject(\"Test.Sample\")\n";

class ScriptInterpreter : public ::testing::Test
{
protected:
    // Every run gets the fixture's log, so each Sample created in a test appends to the same list,
    // including the objects released when the run ends.
    ScriptRun run(std::string_view script) { return runScript(script, sampleFactory(released)); }
    // Runs the script after a line that puts a Sample object in `s`.
    std::string outputWithSample(std::string_view script)
    {
        const ScriptRun result = run(std::string(createSample) + std::string(script));
        // A statement error is recognised by "error " at the start of the output or at the start
        // of any later line. Only then must the status be ScriptFailed, otherwise 0, and the error
        // stream must stay empty in both cases.
        const bool failed = result.output.starts_with("error ") ||
                            result.output.find("\nerror ") != std::string::npos;
        EXPECT_EQ(result.status, failed ? Interpreter::ScriptFailed : 0);
        EXPECT_EQ(result.errors, "");
        return result.output;
    }

    // Held by shared pointer so that the log outlives every Sample that writes into it from its
    // destructor.
    std::shared_ptr<ReleaseLog> released = std::make_shared<ReleaseLog>();
};

} // namespace

TEST_F(ScriptInterpreter, EchoWritesEachKindOfValue)
{
    // Whole numbers print without a fraction even when they are doubles: 2147483648, 24 / 2 = 12.
    // A fraction prints with the digits needed to read it back, as in 25 / 3. Two empty strings
    // give a single blank. -True prints 1, and the trailing vbCrLf plus Echo's own line feed give
    // "\r\n\n".
    const struct
    {
        const char* script;
        const char* output;
    } cases[] = {
        {"Echo 1", "1\n"},
        {"Echo -1", "-1\n"},
        {"Echo 0.5", "0.5\n"},
        {"Echo 1e-3", "0.001\n"},
        {"Echo 2147483648", "2147483648\n"},
        {"Echo -2147483648", "-2147483648\n"},
        {"Echo s.Divide(33, 4)", "8.25\n"},
        {"Echo s.Divide(25, 3)", "8.333333333333334\n"},
        {"Echo s.Divide(24, 2)", "12\n"},
        {"Echo True, False", "True False\n"},
        {"Echo \"a \"\"b\"\"\"", "a \"b\"\n"},
        {"Echo neverAssigned", "\n"},
        {"Echo", "\n"},
        {"Echo 1, \"two\", 3.5", "1 two 3.5\n"},
        {"Echo \"\", \"\"", " \n"},
        {"Echo \"a\" & 1 & True & -2.5 & neverAssigned & \"b\"", "a1True-2.5b\n"},
        {"Echo \"x\" & vbTab & \"y\" & vbLf & \"z\" & vbCrLf", "x\ty\nz\r\n\n"},
        {"Echo -(-3), -\"1.5\", -True, -neverAssigned", "3 -1.5 1 0\n"},
        {"Echo s.Repeat(\"ab\", 3), s.Repeat(\"-\", 0)", "ababab \n"},
    };
    // Each case is a fresh script after the createSample line, so s.Divide and s.Repeat have an
    // object; a mismatch reports the case's script text.
    for (const auto& c : cases)
        EXPECT_EQ(outputWithSample(c.script), c.output) << c.script;
}

TEST_F(ScriptInterpreter, CommentsBlankLinesAndCaseAreIgnored)
{
    // The apostrophe inside "it's" is string text, while the one after the closing quote starts a
    // comment. T is set from s, so t.nAmE reads the same object's name.
    EXPECT_EQ(outputWithSample("' a comment line\n"
                               "\n"
                               "   \t\n"
                               "S.NAME = \"it's\" ' a trailing comment\n"
                               "ECHO s.name, s.Name & \"'\"\n"
                               "Value = 1\n"
                               "eChO vAlUe\n"
                               "sET T = s\n"
                               "echo t.nAmE\n"),
              "it's it's'\n1\nit's\n");
}

TEST_F(ScriptInterpreter, AcceptsAByteOrderMarkAndCarriageReturns)
{
    // The three leading bytes and each carriage return before a line feed are dropped, so x holds
    // only "a"; the "|" shows that no "\r" stayed in the value.
    const ScriptRun result = run("\xEF\xBB\xBFx = \"a\"\r\nEcho x & \"|\"\r\n");
    EXPECT_EQ(result.output, "a|\n");
    EXPECT_EQ(result.errors, "");
}

TEST_F(ScriptInterpreter, PropertiesAndIndexedPropertiesReadBackWhatWasPut)
{
    // s.Count & "2" joins 41 and "2" into the text "412", which converts back to the integer
    // property. Item(1) was never put, so it reads as empty text. Item(i) with i = 2 shows that a
    // variable works as an index.
    EXPECT_EQ(outputWithSample("s.Count = 41\n"
                               "s.Count = s.Count & \"2\"\n"
                               "s.Item(0) = \"zero\"\n"
                               "s.Item(2) = s.Item(0) & \"!\"\n"
                               "i = 2\n"
                               "Echo s.Count, s.Item(0), \"[\" & s.Item(1) & \"]\", s.Item(i)\n"),
              "412 zero [] zero!\n");
}

// Fill writes 7, 0.25 and "filled", and it inverts flag: f starts False and reads True after the
// Call form. The second call, written without Call or parentheses, turns it back to False.
TEST_F(ScriptInterpreter, ByReferenceParametersWriteIntoVariables)
{
    // Never-assigned variables start from 0, 0, "" and False.
    EXPECT_EQ(outputWithSample("Call s.Fill(n, r, t, f)\n"
                               "Echo n, r, t, f\n"
                               "s.Fill n, r, t, f\n"
                               "Echo f\n"),
              "7 0.25 filled True\nFalse\n");

    // The variable is converted to the parameter's type before the call and
    // keeps that type: 2.5 becomes the integer 2, then 3.
    EXPECT_EQ(outputWithSample("v = 2.5\n"
                               "s.Increment v\n"
                               "Echo v\n"
                               "w = \"41\"\n"
                               "Call s.Increment(w)\n"
                               "Echo w & \"\"\n"),
              "3\n42\n");
}

TEST_F(ScriptInterpreter, OnlyWholeVariablesGoByReference)
{
    // None of the five calls passes v itself: a parenthesised v after a space, a join, a negation,
    // doubled parentheses under Call, and a literal are all values. Increment changes only a
    // temporary, so v still prints 1.
    EXPECT_EQ(outputWithSample("v = 1\n"
                               "s.Increment (v)\n"
                               "s.Increment v & \"\"\n"
                               "s.Increment -v\n"
                               "Call s.Increment((v))\n"
                               "s.Increment 5\n"
                               "Echo v\n"),
              "1\n");
}

TEST_F(ScriptInterpreter, AFailedConversionLeavesTheVariableAlone)
{
    // "seven" converts neither to Fill's bool flag nor to Increment's int32, so each call fails
    // with error 13 before it runs. n keeps its text, and r and t, which Fill would have set, stay
    // empty: "seven" then two blanks.
    EXPECT_EQ(outputWithSample("n = \"seven\"\n"
                               "Call s.Fill(r, 0, t, n)\n"
                               "s.Increment n\n"
                               "Echo n, r, t\n"),
              "error 13: Type mismatch\nerror 13: Type mismatch\nseven  \n");
}

TEST_F(ScriptInterpreter, EachFailurePrintsItsErrorLineAndTheScriptGoesOn)
{
    // Using s itself as a plain value gives 438, as an unknown member does. Divide is a method, so
    // putting it gives 438 too. 1e10 does not fit Count's int32 and gives 13. A variable set to
    // Nothing gives 424 when called but 91 when echoed.
    const struct
    {
        const char* statement;
        const char* error;
    } cases[] = {
        {"s.Fail", "error 61704: Internal application error."},
        {"Call s.Fail()", "error 61704: Internal application error."},
        {"s.Item(3) = \"x\"", "error 61704: Internal application error."},
        {"Echo s.Item(-1)", "error 61704: Internal application error."},
        {"s.Missing", "error 438: Object doesn't support this property or method"},
        {"Echo s.Missing", "error 438: Object doesn't support this property or method"},
        {"s.Divide = 1", "error 438: Object doesn't support this property or method"},
        {"Echo s", "error 438: Object doesn't support this property or method"},
        {"x = s", "error 438: Object doesn't support this property or method"},
        {"Echo s.Divide(\"one\", 1)", "error 13: Type mismatch"},
        {"s.Count = 1e10", "error 13: Type mismatch"},
        {"Echo -\"abc\"", "error 13: Type mismatch"},
        {"Echo s.Divide(1)", "error 450: Wrong number of arguments or invalid property assignment"},
        {"s.Count(1) = 2", "error 450: Wrong number of arguments or invalid property assignment"},
        {"s.Item = \"x\"", "error 450: Wrong number of arguments or invalid property assignment"},
        {"Set t = CreateObject(\"Not.Registered\")",
         "error 429: ActiveX component can't create object: 'Not.Registered'"},
        {"Echo missing.Name", "error 424: Object required"},
        {"s.Name = missing.Name", "error 424: Object required"},
        {"n = 1\nn.Name = \"x\"", "error 424: Object required"},
        {"Set z = Nothing\nCall z.Fail()", "error 424: Object required"},
        {"Set t = missing", "error 424: Object required"},
        {"n = 1\nSet t = n", "error 424: Object required"},
        {"Set z = Nothing\nEcho z", "error 91: Object variable not set"},
        {"s.Disconnect",
         "error -2147417848: The object invoked has disconnected from its clients."},
    };
    for (const auto& c : cases) {
        // A trailing Echo "next" shows that the script goes on after the error line, while the
        // status still records the failure.
        const ScriptRun result = run(std::string(createSample) + c.statement + "\nEcho \"next\"\n");
        EXPECT_EQ(result.output, std::string(c.error) + "\nnext\n") << c.statement;
        EXPECT_EQ(result.errors, "") << c.statement;
        EXPECT_EQ(result.status, Interpreter::ScriptFailed) << c.statement;
    }
}

// & and Echo join text up to 1 MiB: a statement that would join more fails
// as out of memory and changes nothing, and the script's status says so.
TEST_F(ScriptInterpreter, TextBeyondTheLimitIsOutOfMemory)
{
    // Sixteen characters doubled 16 times make 16 × 65536 = 1,048,576 characters, exactly the
    // limit, which is allowed. x & "!" and Echo x, "" each need one character more and fail. x &
    // "" stays at the limit and succeeds. y was never set, so it prints empty.
    std::string script = "x = \"0123456789abcdef\"\n";
    for (int i = 0; i < 16; ++i)
        script += "x = x & x\n";
    script += "y = x & \"!\"\n"
              "Echo x, \"\"\n"
              "x = x & \"\"\n"
              "Echo \"y:\", y\n";
    const ScriptRun result = run(script);
    EXPECT_EQ(result.output, "error 7: Out of memory\n"
                             "error 7: Out of memory\n"
                             "y: \n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(ScriptInterpreter, AFailedStatementHasNoEffect)
{
    // The failing get leaves v at 1. The Echo prints nothing, not even "printed?", so all of its
    // values are evaluated before anything is written. The failed Set leaves s holding the Sample,
    // so s.Divide still works.
    EXPECT_EQ(outputWithSample("v = 1\n"
                               "v = s.Fail()\n"
                               "Echo \"printed?\", s.Fail\n"
                               "Set s = CreateObject(\"Not.Registered\")\n"
                               "Echo v, s.Divide(1, 2)\n"),
              "error 61704: Internal application error.\n"
              "error 61704: Internal application error.\n"
              "error 429: ActiveX component can't create object: 'Not.Registered'\n"
              "1 0.5\n");
}

TEST_F(ScriptInterpreter, AnUnparsableLineEndsTheScriptAfterTheLinesBeforeIt)
{
    const ScriptRun result = run(std::string(createSample) + "s.Name = \"kept\"\n"
                                                             "Echo \"before\"\n"
                                                             "Echo (\n"
                                                             "Echo \"after\"\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "before\n");
    EXPECT_EQ(result.errors, "line 4: expected an expression, found end of line\n");
    EXPECT_EQ(*released, ReleaseLog{"kept"});
}

TEST_F(ScriptInterpreter, ObjectsAreReleasedWhenTheirVariablesLetGo)
{
    // "first" goes when a is set to Nothing. "second" survives b's reassignment because shared
    // still holds it. "c = 0" replaces the object in c with a number and releases "fourth". The
    // later objects stay alive until the run ends.
    const ScriptRun result = run("Set a = CreateObject(\"Test.Sample\")\n"
                                 "a.Name = \"first\"\n"
                                 "Set b = CreateObject(\"Test.Sample\")\n"
                                 "b.Name = \"second\"\n"
                                 "Set shared = b\n"
                                 "Set a = Nothing\n"
                                 "Echo b.Released\n"
                                 "Set b = CreateObject(\"Test.Sample\")\n"
                                 "b.Name = \"third\"\n"
                                 "Echo b.Released\n"
                                 "Set shared = Nothing\n"
                                 "Echo b.Released\n"
                                 "Set c = CreateObject(\"Test.Sample\")\n"
                                 "c.Name = \"fourth\"\n"
                                 "c = 0\n"
                                 "Echo b.Released\n"
                                 "Set a = CreateObject(\"Test.Sample\")\n"
                                 "a.Name = \"fifth\"\n"
                                 "Set d = CreateObject(\"Test.Sample\")\n"
                                 "d.Name = \"sixth\"\n");
    EXPECT_EQ(result.output, "first\nfirst\nfirst,second\nfirst,second,fourth\n");
    // At the end, the most recently created variable goes first: d, then b
    // (created before d), then a (created first, although set again later).
    EXPECT_EQ(*released, (ReleaseLog{"first", "second", "fourth", "sixth", "third", "fifth"}));
}
