#pragma once

// The engine environments the document view's tests start beyond the plain
// engine: the parameter table that panels read their ranges from, and the
// shipped tooltip texts the floating panels show.

#include "app/shell/CTooltipMgr.h"
#include "engine/params/QVParams.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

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

// The engine (preferences) and the shipped tooltip texts.
class TooltipEnvironment : public GandlerEnvironment
{
public:
    void SetUp() override
    {
        GandlerEnvironment::SetUp();
        UseShippedResources();
        CTooltipMgr::sShared.Terminate();
        ASSERT_EQ(CTooltipMgr::sShared.Initialize(), 0);
    }
    void TearDown() override
    {
        CTooltipMgr::sShared.Terminate();
        GandlerEnvironment::TearDown();
    }
};
