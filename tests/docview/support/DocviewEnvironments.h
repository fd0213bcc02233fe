#pragma once

// The engine environments the document view's tests start beyond the plain
// engine: the parameter table that panels read their ranges from, and
// tooltip texts for the floating panels to show.

#include "engine/params/QVParams.h"
#include "foundation/text/AKString.h"
#include "widgets/services/LTooltipServices.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

#include <string>

// The engine, then the parameter table.
class ParamsEnvironment : public GandlerEnvironment
{
public:
    void SetUp() override
    {
        GandlerEnvironment::SetUp();
        QVParams::BuildParamInfoList();
    }
};

// Tooltip texts as the application's table gives them: every ID of the
// table (1 to 109) has a text of two lines, ID 0 and those past the table
// have none. Reloads are counted.
class TableTooltipTexts : public LTooltipServices
{
public:
    static constexpr unsigned int kCount = 110;

    AKString GetTooltipString(unsigned int tooltipID) const override
    {
        if (tooltipID == 0 || tooltipID >= kCount)
            return AKString();
        return AKString(("Tooltip " + std::to_string(tooltipID) + "\nwith a second line").c_str());
    }
    void ReloadTooltipTexts() const override { ++reloads; }

    mutable int reloads = 0;
};

// The engine (preferences) and the tooltip texts, installed for the whole
// program.
class TooltipEnvironment : public GandlerEnvironment
{
public:
    void SetUp() override
    {
        GandlerEnvironment::SetUp();
        UseShippedResources();
        LTooltipServices::Install(&texts);
    }
    void TearDown() override
    {
        LTooltipServices::Install(nullptr);
        GandlerEnvironment::TearDown();
    }

    TableTooltipTexts texts;
};
