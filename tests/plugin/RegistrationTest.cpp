// The real plug-in library, loaded, started, registered and unloaded by the
// host stand-in.

#include "HostFixture.h"

#include "DescriptionHost.h"
#include "HostSession.h"

#include "AAX_Enums.h"

#include <optional>
#include <string>
#include <vector>

using corvale::host::descriptionHostOf;
using corvale::host::HostSession;

class Registration : public HostFixture
{
protected:
    void TearDown() override
    {
        // Destroy the session before the fixture's own teardown, so the session (built from host)
        // is gone before the host is torn down.
        session.reset();
        HostFixture::TearDown();
    }

    // Each test gets a fresh session, built when the fixture is constructed, over the fixture's
    // host and the library path given by CORVALE_PLUGIN_AAXDLL.
    std::unique_ptr<HostSession> session = std::make_unique<HostSession>(host, CORVALE_PLUGIN_AAXDLL);
};

TEST_F(Registration, RegistersOneEffectWithTwoComponents)
{
    ASSERT_EQ(session->startup(), 0);
    ASSERT_EQ(session->registerPlugin(), 0);
    const auto& received = descriptionHostOf(host).received;
    EXPECT_EQ(received.manufacturerName, "Tarnwell");
    // ASSERT rather than EXPECT, so that effects[0] below is never read from an empty list.
    ASSERT_EQ(received.effects.size(), 1u);
    EXPECT_EQ(received.effects[0].id, "com.Tarnwell.Corvale");
    EXPECT_EQ(received.effects[0].components.size(), 2u);
    EXPECT_EQ(session->close(), 0);
}

namespace
{
using corvale::host::DescriptionRecord;
using corvale::host::PropertyMapRecord;

// Renders a 32-bit code as its four bytes, most significant first: 0x41424344 gives "ABCD". Bytes
// are not filtered, so a zero byte lands in the string as a '\0' character.
std::string fourChars(int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>((bits >> shift) & 0xFFu);
    return text;
}

// An absent map prints "none". Values print as "id=value" in the map's iteration order, and
// pointers follow as " pointer id", so a map holding only pointers begins with a space.
std::string propertiesText(const std::optional<PropertyMapRecord>& map)
{
    if (!map)
        return "none";
    std::string text;
    for (const auto& [id, value] : map->values)
    {
        // Manufacturer, product and plug-in ids read as four characters.
        const bool code = id >= AAX_eProperty_ManufacturerID && id <= AAX_eProperty_PlugInID_AudioSuite;
        // Only the first entry goes without a leading space.
        text += (text.empty() ? "" : " ") + std::to_string(id) + "=" +
                (code ? "'" + fourChars(value) + "'" : std::to_string(value));
    }
    for (const auto& entry : map->pointers)
        text += " pointer " + std::to_string(entry.first);
    return text;
}

// Only presence is shown, so no address enters the text and the golden lines stay comparable
// across loads.
std::string procedureText(const void* procedure)
{
    return procedure != nullptr ? "set" : "null";
}

// The description one fact a line, procedures as "set" or "null".
std::vector<std::string> lines(const DescriptionRecord& description)
{
    // For each effect, the order is fixed: id, names, categories, creation procedures, resources,
    // meters, properties, then each component's fields and process procedures. Description-wide
    // facts follow after all effects, so the golden must use this same order.
    std::vector<std::string> out;
    for (const auto& effect : description.effects)
    {
        out.push_back("effect " + effect.id);
        for (const auto& name : effect.names)
            out.push_back("  name " + name);
        for (const auto category : effect.categories)
            out.push_back("  category " + std::to_string(category));
        for (const auto& proc : effect.procPtrs)
            out.push_back("  creation " + std::to_string(proc.selector) + " " +
                          procedureText(proc.procedure));
        for (const auto& resource : effect.resources)
            out.push_back("  resource " + std::to_string(resource.first) + " " + resource.second);
        for (const auto& meter : effect.meters)
            out.push_back("  meter " + std::to_string(meter.id) + " " + meter.name);
        out.push_back("  properties " + propertiesText(effect.properties));
        for (const auto& component : effect.components)
        {
            out.push_back("  component");
            for (const auto& field : component.fields)
            {
                // A field line is kind, index, each value, then text when non-empty; a data-in
                // port at index 3 with values 4 and 1 gives "    DataInPort 3 4 1".
                std::string line = "    " + field.kind + " " + std::to_string(field.index);
                for (const auto value : field.values)
                    line += " " + std::to_string(value);
                out.push_back(line + (field.text.empty() ? "" : " " + field.text));
            }
            for (const auto& proc : component.processProcs)
                out.push_back("    process " + proc.kind + " " + procedureText(proc.procedure) + " init " +
                              procedureText(proc.instanceInit) + " background " +
                              procedureText(proc.background) + ": " + propertiesText(proc.properties));
        }
    }
    out.push_back("manufacturer " + description.manufacturerName);
    for (const auto& name : description.packageNames)
        out.push_back("package " + name);
    // A package version that was never set prints "none" rather than a number.
    out.push_back("version " +
                  (description.packageVersion ? std::to_string(*description.packageVersion) : "none"));
    out.push_back("properties " + propertiesText(description.properties));
    return out;
}

// One component as the adapter describes it: audio, buffer length, the
// bypass port (4 bytes, data-in port option 1), the instance (8), the
// prepared flag (4) and two 8-byte placeholders for meters and side chain.
std::vector<std::string> adapterComponent(const std::string& nativeID, const std::string& audioSuiteID,
                                          int32_t stemFormat)
{
    // The same stem format fills both property 51 and property 52, so a mono component shows "51=N
    // 52=N" with one N.
    const std::string format = std::to_string(stemFormat);
    return {"  component",
            "    AudioIn 0",
            "    AudioOut 1",
            "    AudioBufferLength 2",
            "    DataInPort 3 4 1",
            "    PrivateData 4 8 0",
            "    PrivateData 5 4 0",
            "    PrivateData 6 8 0",
            "    PrivateData 7 8 0",
            "    process Native set init null background null: 11='Trnw' 12='Crvl' 13='" + nativeID +
                "' 14='" + audioSuiteID + "' 51=" + format + " 52=" + format + " 60=1 304=1 309=1"};
}
} // namespace

TEST_F(Registration, DescriptionIsTheAdaptersGolden)
{
    // Load and resolve the seven exports (the session's module), start,
    // register, shut down.
    ASSERT_EQ(session->startup(), 0);
    // Only checks that some non-zero SDK version is reported, not which one.
    EXPECT_NE(session->sdkVersion(), 0u);
    ASSERT_EQ(session->registerPlugin(), 0);

    std::vector<std::string> golden = {
        "effect com.Tarnwell.Corvale",
        "  name Corvale",
        "  category 8256",  // 0x2040
        "  creation 1 set", // GUI
        "  creation 0 set", // effect parameters
        "  properties none",
    };
    // Components are appended mono first, then stereo, matching the order in which the plug-in
    // must describe them.
    for (const auto& line : adapterComponent("jcbb", "jybb", AAX_eStemFormat_Mono))
        golden.push_back(line);
    for (const auto& line : adapterComponent("jccc", "jycc", AAX_eStemFormat_Stereo))
        golden.push_back(line);
    // "package Corvale" appears twice because the description is expected to carry two package
    // name entries.
    for (const auto* line : {"manufacturer Tarnwell", "package Corvale", "package Corvale",
                             "version 66048" /* 0x10200 */, "properties none"})
        golden.push_back(line);
    // Vector equality is order-sensitive, so any reordering or extra line in the description fails
    // the test.
    EXPECT_EQ(lines(descriptionHostOf(host).received), golden);

    EXPECT_EQ(session->close(), 0) << "ACFCanUnloadNow: nothing is left alive";
    std::vector<std::string> order;
    // rfind with position 0 is a starts-with test; only calls named with the "Session." prefix are
    // kept, each paired with its first argument.
    for (const auto& call : host.log().all())
        if (call.name.rfind("Session.", 0) == 0)
            order.push_back(call.name + " " + call.args.at(0));
    // The expected sequence ends with the unload check before shutdown, so close() must query
    // ACFCanUnloadNow and then call ACFShutdown, each returning 0.
    EXPECT_EQ(order, (std::vector<std::string>{"Session.ACFStartup 0", "Session.ACFGetSDKVersion 0",
                                               "Session.ACFRegisterPlugin 0", "Session.ACFCanUnloadNow 0",
                                               "Session.ACFShutdown 0"}));
}
