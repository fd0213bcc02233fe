/*
 * Answers for an engine without a plug-in host: no folders, no scan and no instance, while
 * initialising still sends the manager through SynchronizePluginList and back into
 * GrabCurrentPluginList, which adds nothing.
 */
#include "audio/plugins/QVPluginMgrLibext.h"

#include "audio/plugins/QVPluginMgr.h"

QVPluginMgrLibext::QVPluginMgrLibext(QVPluginMgr* manager)
    : mPluginMgr(manager != nullptr ? manager : &QVPluginMgr::sShared)
{}

QVPluginMgrLibext::~QVPluginMgrLibext() = default;

void QVPluginMgrLibext::InitializeWithCurrentPrefs() { SynchronizePluginList(); }

void QVPluginMgrLibext::Terminate() {}

void QVPluginMgrLibext::GetDefaultSearchPaths(AKFilePathArray*) const {}

bool QVPluginMgrLibext::StartRescanAllPlugins() { return false; }

void QVPluginMgrLibext::StopRescan() {}

bool QVPluginMgrLibext::IsRescanning() const { return false; }

void QVPluginMgrLibext::GrabCurrentPluginList(QVPluginDescArray*) const {}

// Null is an ordinary answer here: the manager registers nothing and hands it on to its caller.
QVPluginInstance* QVPluginMgrLibext::CreatePluginInstance(QVPluginDesc const&, QVAudioInfo const&) { return nullptr; }

void QVPluginMgrLibext::SynchronizePluginList() const { mPluginMgr->SynchronizePluginList(); }
