// Appending children to one folder through the tree handler, as commands
// that make one sequence after another do: each step adds one new item as
// the folder's last child, then the new child's parent is asked for, as the
// engine asks for a new object's folder.
//
// Rows (n appends to an empty folder; counter child: mean time of one
// append and its parent question):
//   Append/<n>          one command per append;
//   AppendInOne/<n>     all n appends in one command, as a command making
//                       many sequences at once does.
// The time per child must not grow with n.
// Run: bench_tree_NodeParentBench [--benchmark_filter=...]

#include "foundation/text/AKString.h"
#include "tree/AKEngineServices.h"
#include "tree/AKTree.h"
#include "tree/handler/AKTreeHandler.h"
#include "tree/history/QVCommandInfo.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKClass.h"
#include "tree/objects/AKClassArray.h"
#include "tree/objects/AKClassMgr.h"
#include "tree/objects/AKObject.h"
#include "tree/objects/AKObjectFolderRoot.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

class BenchItem : public AKObject
{
public:
    AKCLASS_DECLARE_CONCRETE_HOOKS(BenchItem, "bchItem")
    BenchItem() : AKObject(0) {}
};

class BenchFolder : public AKObject
{
public:
    AKCLASS_DECLARE_CONCRETE_HOOKS(BenchFolder, "bchFold")
    BenchFolder() : AKObject(0) { fAllowed[0] = BenchItem::_Class(); }
    AKClass const** akmGetAuthoChildClasses() const override { return const_cast<AKClass const**>(fAllowed); }

private:
    AKClass const* fAllowed[2] = {nullptr, nullptr};
};

// One document type whose root takes folders.
class BenchServices : public AKEngineServices
{
public:
    void GetAuthoChildClasses(unsigned int, AKClassArray* classes) const override
    {
        classes->Clear();
        classes->Push(BenchFolder::_Class());
    }
    bool IsValidDocumentType(unsigned int documentType) const override { return documentType == 1; }
};

int RegisterClasses()
{
    AKClassMgr& registry = AKClassMgr::sShared;
    registry.Terminate();
    int status = registry.RegisterBegin();
    if (status == 0)
        status =
            registry.RegisterClass(AKClassInfoOfAbstract<AKObject>(AKObject::_ClassID(), "AKObject"), false, nullptr);
    if (status == 0)
        status = registry.RegisterClass(
            AKClassInfoOfConcrete<AKObjectFolderRoot>(AKObject::_ClassID(), "AKObjectFolderRoot"), false, nullptr);
    if (status == 0)
        status =
            registry.RegisterClass(AKClassInfoOfConcrete<BenchItem>(AKObject::_ClassID(), "BenchItem"), false, nullptr);
    if (status == 0)
        status = registry.RegisterClass(AKClassInfoOfConcrete<BenchFolder>(AKObject::_ClassID(), "BenchFolder"), false,
                                        nullptr);
    if (status == 0)
        status = registry.RegisterComplete(nullptr);
    return status;
}

QVCommandInfo const& NewItemCommand()
{
    static QVCommandInfo const sCommand(1, AKString("New Item"));
    return sCommand;
}

// A tree holding one folder under its root, with a handler whose history is open.
struct Document {
    Document() : tree(kAKTreeOptionDeferredDelete)
    {
        if (tree.InitDefault(1) != 0)
            return;
        handler = std::make_unique<AKTreeHandler>(&tree);
        AKObject* made = AKNew<BenchFolder>("%s", "");
        if (handler->ReopenHistory() != 0 || handler->DoEasyStart(NewItemCommand(), nullptr) != 0)
            return;
        int const status = handler->DoEasyAddNewObject(&made, tree.GetRootNode()->GetObject(), kAKLinkModeLastChildren);
        handler->DoEasyEnd();
        folder = status == 0 ? made : nullptr;
    }
    ~Document() { handler.reset(); }

    AKTree tree;
    std::unique_ptr<AKTreeHandler> handler;
    AKObject* folder = nullptr;
};

void Run(benchmark::State& state, bool oneCommand)
{
    static BenchServices const sServices;
    if (RegisterClasses() != 0) {
        state.SkipWithError("classes not registered");
        return;
    }
    AKEngineServices::Install(&sServices);
    auto const count = static_cast<unsigned int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<Document>();
        state.ResumeTiming();
        if (document->folder == nullptr) {
            state.SkipWithError("no folder");
            break;
        }
        AKTreeHandler& handler = *document->handler;
        AKNode* const folderNode = document->folder->GetNodeOwner();
        if (oneCommand)
            handler.DoEasyStart(NewItemCommand(), nullptr);
        for (unsigned int i = 0; i < count; ++i) {
            AKObject* child = AKNew<BenchItem>("%s", "");
            if (!oneCommand)
                handler.DoEasyStart(NewItemCommand(), nullptr);
            int const status = handler.DoEasyAddNewObject(&child, document->folder, kAKLinkModeLastChildren);
            if (!oneCommand)
                handler.DoEasyEnd();
            if (status != 0 || child->GetNodeOwner()->Parent() != folderNode) {
                state.SkipWithError("append failed");
                break;
            }
        }
        if (oneCommand)
            handler.DoEasyEnd();
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["child"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    AKEngineServices::Install(nullptr);
    AKClassMgr::sShared.Terminate();
}

}  // namespace

void Append(benchmark::State& state) { Run(state, false); }
void AppendInOne(benchmark::State& state) { Run(state, true); }

BENCHMARK(Append)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendInOne)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
