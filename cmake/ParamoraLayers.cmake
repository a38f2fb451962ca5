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
  core            # paramora_core: all of the above as one target
)
