# The core folders from the bottom up. A folder may include its own headers
# and those of folders listed before it, never those of a folder listed after
# it; cmake/CheckLayers.cmake (the test "layer_order") enforces this. A file
# belongs to the longest listed folder that holds it (host/protocol before
# host). The front ends (gui/ and its areas, cli/, node/) come after all of
# these and are added by the top-level CMakeLists.txt.
set(PARAMORA_LAYERS
  host/protocol   # wire format shared with quorvanta-node
  project         # key-value list files and their readers
  app             # directories, settings, CPU level
  threads         # thread base, event queue, scheduler
  ui              # run log, message dialog interface
  host            # the node connection interface and its TCP client
  engine          # setup, rules, values, run state, case generation
  host/discovery  # network settings, node list, node selection
  results         # the results database
  run             # run controller, dispatch, snapshots, project file, session
  tools           # page setup and print layout
  editors         # what the rule editors hold, check and write, without widgets
  core            # paramora_core: all of the above as one target
)

# The areas of the desktop program, from the bottom up, checked the same way
# (the core folders come before all of them).
set(PARAMORA_GUI_LAYERS
  gui/common      # message dialog, placement and scaling, shared widgets
  gui/nodes       # "Network Setup", "Grid Computing", the debug window
  gui/chart       # the chart and system selector
  gui/editors     # the rule editors and the list editor
  gui/results     # result grids, Visual tab, Quick Query, Advance Query
  gui/graphs      # 2D and 3D graphs, the filter control, report windows
  gui/main        # the main window with its tabs, menus and run controls
  gui/tools       # printing: page setup and print dialogs, print jobs
  gui/app         # the `paramora` executable
)
