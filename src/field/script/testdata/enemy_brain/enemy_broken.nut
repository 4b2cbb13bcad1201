// A behaviour script that does not compile.
print("broken" ;
